/*
 * Converts Latin-1, UTF-8, UTF-16 and decimal numbers to and from one stored QString. The
 * constructors leave it empty for a null pointer. The two free functions take byte ranges and
 * differ in whether a 0 byte ends the text.
 */
#include "ombix/base/string.h"

#include <algorithm>
#include <cstring>

namespace Ombix {

String::String(const char* text, unsigned len) {
    if (text) {
        // With a `len`, the search for the 0 stops there, so such bytes need no terminator.
        const std::size_t length = len ? strnlen(text, len) : std::strlen(text);
        text_ = QString::fromLatin1(text, static_cast<qsizetype>(length));
    }
}

String::String(const unsigned char* utf8, unsigned len) {
    if (utf8) {
        text_ = QString::fromUtf8(reinterpret_cast<const char*>(utf8), len ? qsizetype{len} : -1);
    }
}

String::String(const unsigned short* utf16, unsigned len) {
    if (utf16) {
        text_ = QString(reinterpret_cast<const QChar*>(utf16), len ? qsizetype{len} : -1);
    }
}

unsigned char* String::toUtf8(unsigned char* buf, unsigned size) const {
    const QByteArray utf8 = text_.toUtf8();
    const qsizetype length = std::min<qsizetype>(size, utf8.size());
    std::copy_n(utf8.constData(), length, buf);
    // A text that fills the buffer exactly, such as 4 bytes in a `size` of 4, gets no terminator.
    if (length < size) {
        buf[length] = 0;
    }
    return buf;
}

std::int64_t String::getInt(bool* ok) const {
    return text_.toLongLong(ok, 10);
}

String& String::setNum(std::int64_t value) {
    text_.setNum(value);
    return *this;
}

String& String::operator+=(const String& other) {
    text_ += other.text_;
    return *this;
}

String fromLatin1(Ref<unsigned char> bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data), bytes.length);
}

String fromTerminatedLatin1(Ref<unsigned char> bytes) {
    // An empty range is caught here because the constructor takes a length of 0 as "up to the
    // terminating 0" and would read past the range.
    return bytes.length ? String(reinterpret_cast<const char*>(bytes.data), bytes.length) : String();
}

}  // namespace Ombix
