#pragma once

#include <QString>
#include <cstdint>

#include "ombix/base/export.h"
#include "ombix/base/ref.h"

namespace Ombix {

/// A UTF-16 text. Copying one is cheap.
///
/// In the constructors a `len` of 0 means "up to the terminating 0", and a null pointer gives the empty text.
class OMBIX_EXPORT String {
public:
    String() = default;
    String(QString text) : text_(std::move(text)) {}
    /// Latin-1 text. It ends at a 0 byte even when `len` reaches further.
    String(const char* text, unsigned len = 0);
    /// UTF-8 text. A U+FEFF at its start, a byte order mark, is dropped; one further on is kept.
    String(const unsigned char* utf8, unsigned len = 0);
    String(const unsigned short* utf16, unsigned len = 0);

    operator QString() const { return text_; }

    /// The number of UTF-16 units.
    [[nodiscard]] unsigned getLength() const { return static_cast<unsigned>(text_.size()); }
    bool operator!() const { return text_.isEmpty(); }

    /// The units and a terminating 0, valid until this text changes or dies.
    [[nodiscard]] const unsigned short* toUtf16() const { return text_.utf16(); }
    /// Fills `buf` with at most `size` bytes and returns it. The terminator is written only if there is room.
    unsigned char* toUtf8(unsigned char* buf, unsigned size) const;

    /// The text as a decimal number; 0, with `*ok` false, if it is none or overflows.
    std::int64_t getInt(bool* ok = nullptr) const;
    String& setNum(std::int64_t value);

    String& operator+=(const String& other);
    bool operator==(const String& other) const { return text_ == other.text_; }
    bool operator!=(const String& other) const { return text_ != other.text_; }
    /// Orders by UTF-16 units, without locale or case folding.
    bool operator<(const String& other) const { return text_ < other.text_; }

private:
    QString text_;
};

/// `bytes` as Latin-1 text, 0 bytes included.
[[nodiscard]] OMBIX_EXPORT String fromLatin1(Ref<unsigned char> bytes);

/// `bytes` as Latin-1 text, up to the first 0 byte.
[[nodiscard]] OMBIX_EXPORT String fromTerminatedLatin1(Ref<unsigned char> bytes);

}  // namespace Ombix
