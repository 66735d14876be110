#pragma once

#include <QByteArray>

#include "ombix/base/exception.h"

namespace Ombix {

/// What an error handle points to: one of the library's exceptions, the text of a standard one, or neither.
class AnyException final : public Exception {
public:
    /// The empty error. Making it allocates nothing.
    AnyException() = default;
    explicit AnyException(const Exception& error) : current_(error) {}
    explicit AnyException(const std::exception& error) : standardText_(error.what()) {}

    /// Null for the empty error.
    [[nodiscard]] const char* what() const noexcept override;
    [[nodiscard]] String getTemplate() const;
    [[nodiscard]] String getMessage(const String& templ) const;
    /// Moves on to the cause, and returns it.
    Exception why();
    bool operator!() const { return what() == nullptr; }

private:
    Exception current_;
    QByteArray standardText_;
};

/// The empty error that every call returns when memory runs out. It is never changed and never destroyed.
[[nodiscard]] AnyException* outOfMemoryError() noexcept;

// A new error object, or `outOfMemoryError` if there is no memory for one or `error` says just that.
[[nodiscard]] AnyException* wrapException(const Exception& error) noexcept;
[[nodiscard]] AnyException* wrapStdException(const std::exception& error) noexcept;

}  // namespace Ombix
