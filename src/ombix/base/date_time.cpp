/*
 * Turns packed dates and times into decimal numbers and UTF-16 text. Both text methods build the
 * complete text first and hand it to one writer, so a short buffer receives nothing instead of a
 * cut text. Numbers and text share one routine that rescales the fraction.
 */
#include "ombix/base/date_time.h"

#include <algorithm>
#include <string_view>

#include "ombix/base/string.h"

namespace Ombix {

namespace {

constexpr unsigned kMaxFractionDigits = 9;

/// Writes the whole of `ascii` into `buf` and returns its length, or writes nothing and returns 0.
unsigned writeIfFits(std::string_view ascii, Buf<unsigned short>* buf) {
    if (ascii.size() > buf->capacity) {
        return 0;
    }
    std::copy(ascii.begin(), ascii.end(), buf->data);
    return static_cast<unsigned>(ascii.size());
}

constexpr std::uint64_t powerOfTen(unsigned exponent) {
    std::uint64_t power = 1;
    while (exponent-- > 0) {
        power *= 10;
    }
    return power;
}

}  // namespace

unsigned Date::toString(Buf<unsigned short>* buf, bool sep) const {
    const char* gap = sep ? " " : "";
    // A negative year prints at its natural width, since padding would turn -5 into -005; the year
    // 33 becomes 0033.
    const int yearDigits = getYear() < 0 ? 1 : 4;
    const QString text = QString::asprintf("%0*d%s%02u%s%02u", yearDigits, getYear(), gap, getMonth(), gap, getDay());
    return writeIfFits(text.toStdString(), buf);
}

std::uint64_t Time::fractionIn(unsigned digits) const {
    // Multiplying first keeps the digits: 25 at precision 2 gives 25 * 1000 / 100 = 250 for three
    // digits, and 2 for one, cut and not rounded. With `digits` at most 9 the product fits 64
    // bits.
    return fraction_ * powerOfTen(digits) / powerOfTen(std::min(getPrecision(), kMaxFractionDigits));
}

std::uint64_t Time::getHMSF64(unsigned p) const {
    p = std::min(p, kMaxFractionDigits);
    return (getHour() * 10000 + getMinute() * 100 + getSecond()) * powerOfTen(p) + fractionIn(p);
}

unsigned Time::toString(Buf<unsigned short>* buf, unsigned p, bool sep, bool fracSep) const {
    const char* gap = sep ? ":" : "";
    QString text = QString::asprintf("%02u%s%02u%s%02u", getHour(), gap, getMinute(), gap, getSecond());
    // `kOwnPrecision` is the largest unsigned value, so it must be recognised before the clamp to
    // 9.
    const unsigned digits = std::min(p == kOwnPrecision ? getPrecision() : p, kMaxFractionDigits);
    if (digits > 0 && fraction_ > 0) {
        text += QString::asprintf("%s%0*llu", fracSep ? "." : "", static_cast<int>(digits),
                                  static_cast<unsigned long long>(fractionIn(digits)));
    }
    return writeIfFits(text.toStdString(), buf);
}

}  // namespace Ombix
