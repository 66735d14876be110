#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Ombix {

static_assert(std::endian::native == std::endian::little, "files and keys hold numbers as they lie in memory");

// The counting functions all answer 0 for 0.

[[nodiscard]] constexpr unsigned bitsNeeded64(std::uint64_t value) {
    return static_cast<unsigned>(std::bit_width(value));
}

[[nodiscard]] constexpr unsigned bitsNeeded(unsigned value) {
    return bitsNeeded64(value);
}

/// The index of the highest set bit.
[[nodiscard]] constexpr unsigned floorLog2(std::uint64_t value) {
    return bitsNeeded64(value | 1) - 1;
}

[[nodiscard]] constexpr unsigned floorLog2(unsigned value) {
    return floorLog2(std::uint64_t{value});
}

/// How many zeros the value ends in.
[[nodiscard]] constexpr unsigned lowestBit(unsigned value) {
    return value ? static_cast<unsigned>(std::countr_zero(value)) : 0;
}

/// The number of set bits. Baseline x86-64 has no instruction for it, so std::popcount is a library call there; this
/// form is inlined.
[[nodiscard]] constexpr unsigned bitsSet(std::uint64_t value) {
    value -= value >> 1 & 0x5555555555555555;
    value = (value & 0x3333333333333333) + (value >> 2 & 0x3333333333333333);
    value = (value + (value >> 4)) & 0x0F0F0F0F0F0F0F0F;
    value += value >> 8;
    value += value >> 16;
    return static_cast<unsigned>((value + (value >> 32)) & 0x7F);
}

/// A word whose low `bits` bits are set; all of them from 64 on.
[[nodiscard]] constexpr std::uint64_t lowMask(unsigned bits) {
    return bits < 64 ? (std::uint64_t{1} << bits) - 1 : ~std::uint64_t{0};
}

/// The whole bytes that hold `bits` bits.
template <class T>
[[nodiscard]] constexpr T bytesForBits(T bits) {
    return bits / 8 + (bits % 8 != 0);
}

/// The absolute value, which an unsigned word holds for the most negative number too.
[[nodiscard]] constexpr std::uint64_t magnitudeOf(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

[[nodiscard]] constexpr std::int64_t withSign(std::uint64_t magnitude, bool negative) {
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

/// The T that lies at `bytes`, which need not be aligned.
template <class T>
[[nodiscard]] inline T loadAs(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

/// Up to eight bytes as a number. Two overlapping loads do what a memcpy of unknown length would do by a call.
[[nodiscard]] inline std::uint64_t loadPartialWord(const unsigned char* bytes, unsigned length) {
    if (length >= 4) {
        const std::uint64_t high = loadAs<std::uint32_t>(bytes + length - 4);
        return loadAs<std::uint32_t>(bytes) | high << (8 * (length - 4));
    }
    if (length == 0) {
        return 0;
    }
    const unsigned middle = length / 2;
    return bytes[0] | unsigned{bytes[middle]} << (8 * middle) | unsigned{bytes[length - 1]} << (8 * (length - 1));
}

/// How many bits `loadBits` delivers at least.
inline constexpr unsigned kLoadedBits = 57;

/// The bits of `bytes` from bit `position` on. Eight bytes must be readable from the one that holds that bit.
[[nodiscard]] inline std::uint64_t loadBits(const unsigned char* bytes, std::size_t position) {
    return loadAs<std::uint64_t>(bytes + position / 8) >> (position % 8);
}

}  // namespace Ombix
