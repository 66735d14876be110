#pragma once

#include <QSharedDataPointer>
#include <cstdint>
#include <exception>

#include "ombix/base/string.h"

namespace Ombix {

struct ExceptionData;

/// All our errors derive from this. It is a template with the markers %1, %2, ..., the parameters that fill
/// them, and perhaps the exception that caused it. Copies share one record.
class OMBIX_EXPORT Exception : public std::exception {
public:
    /// The empty exception, which stands for "no cause". Its texts are empty.
    Exception();
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    /// The message as Latin-1 text, valid while this exception lives.
    [[nodiscard]] const char* what() const noexcept override;
    /// The parameters filled into `templ` (a translation, say), or into the stored template if `templ` is empty.
    [[nodiscard]] String getMessage(const String& templ = String()) const;
    [[nodiscard]] String getTemplate() const;
    /// The cause, or the empty exception.
    [[nodiscard]] Exception why() const;
    bool operator!() const { return !data_; }

protected:
    explicit Exception(const String& templ, const Exception& cause = Exception());

    /// Supplies the text for the lowest marker still open. A character that would not print as itself is shown as
    /// \xNN, \uNNNN or \UNNNNNNNN, and the text is cut after 1,000 units with "...".
    void addParam(const String& param);

private:
    QSharedDataPointer<ExceptionData> data_;
};

/// A number lies beyond the largest one allowed.
class OMBIX_EXPORT Bounds_Error : public Exception {
public:
    Bounds_Error(std::int64_t value, std::int64_t maxValue);
};

/// Data contradicts itself.
class OMBIX_EXPORT Corrupt_Error : public Exception {
public:
    Corrupt_Error(const String& description, std::int64_t position);
};

}  // namespace Ombix
