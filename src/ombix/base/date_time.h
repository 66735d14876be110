#pragma once

#include <cstdint>

#include "ombix/base/export.h"
#include "ombix/base/ref.h"

namespace Ombix {

/// A date packed as `year << 9 | month << 5 | day`. It knows no calendar and validates nothing.
class OMBIX_EXPORT Date {
public:
    constexpr Date() = default;
    constexpr Date(int ymd) { setYMD(ymd); }
    constexpr Date(unsigned y, unsigned m, unsigned d) { set(y, m, d); }

    constexpr void set(unsigned y, unsigned m, unsigned d) { packed_ = y << 9 | (m & 15) << 5 | (d & 31); }
    /// Takes the decimal number YYYYMMDD.
    constexpr void setYMD(int ymd) {
        set(static_cast<unsigned>(ymd / 10000), static_cast<unsigned>(ymd % 10000 / 100),
            static_cast<unsigned>(ymd % 100));
    }

    [[nodiscard]] constexpr int getYear() const { return static_cast<int>(packed_) >> 9; }
    [[nodiscard]] constexpr unsigned getMonth() const { return packed_ >> 5 & 15; }
    [[nodiscard]] constexpr unsigned getDay() const { return packed_ & 31; }
    [[nodiscard]] constexpr int getYMD() const {
        return static_cast<int>(static_cast<unsigned>(getYear()) * 10000 + getMonth() * 100 + getDay());
    }

    /// Writes YYYYMMDD, or "YYYY MM DD" with `sep`, and returns the units written: 0 if `buf` is too short.
    unsigned toString(Buf<unsigned short>* buf, bool sep) const;

private:
    std::uint32_t packed_ = 0;
};

/// A time of day: `hour << 24 | minute << 16 | second << 8 | precision`, then a fraction of `precision` digits.
class OMBIX_EXPORT Time {
public:
    /// As the digit count of `toString`: as many fraction digits as the time has.
    static constexpr unsigned kOwnPrecision = ~0U;

    constexpr Time() = default;
    constexpr Time(unsigned hms) { setHMS(hms); }
    constexpr Time(unsigned h, unsigned m, unsigned s, unsigned precision, unsigned fraction) {
        set(h, m, s, precision, fraction);
    }

    constexpr void set(unsigned h, unsigned m, unsigned s, unsigned precision, unsigned fraction) {
        packed_ = h << 24 | m << 16 | s << 8 | precision;
        fraction_ = fraction;
    }
    /// Takes the decimal number HHMMSS.
    constexpr void setHMS(unsigned hms) { set(hms / 10000, hms / 100 % 100, hms % 100, 0, 0); }

    [[nodiscard]] constexpr unsigned getHour() const { return packed_ >> 24; }
    [[nodiscard]] constexpr unsigned getMinute() const { return packed_ >> 16 & 255; }
    [[nodiscard]] constexpr unsigned getSecond() const { return packed_ >> 8 & 255; }
    [[nodiscard]] constexpr unsigned getPrecision() const { return packed_ & 255; }
    [[nodiscard]] constexpr unsigned getFraction() const { return fraction_; }

    /// HHMMSS followed by `p` fraction digits (cut or padded with zeros), as one number. Exact for `p` up to 4.
    [[nodiscard]] unsigned getHMSF(unsigned p) const { return static_cast<unsigned>(getHMSF64(p)); }
    /// The same for `p` up to 9; a larger one counts as 9.
    [[nodiscard]] std::uint64_t getHMSF64(unsigned p) const;

    /// Writes HHMMSS (HH:MM:SS with `sep`), then, unless the fraction is 0, `p` digits of it (behind a point with
    /// `fracSep`). Returns the units written: 0 if `buf` is too short.
    unsigned toString(Buf<unsigned short>* buf, unsigned p, bool sep, bool fracSep) const;

private:
    [[nodiscard]] std::uint64_t fractionIn(unsigned digits) const;

    std::uint32_t packed_ = 0;
    std::uint32_t fraction_ = 0;
};

}  // namespace Ombix
