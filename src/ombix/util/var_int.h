#pragma once

// The integer codes of every packed format. Bits run from the least significant one of each byte upward.
//
//   tri-int k    the bits 11 for each whole 3 in k | k % 3 in two bits
//   var-int v    tri-int k, the class | v - kVarBase[k] in 2k bits
//
//                class   0    1     2      3       4        5
//                values  0    1-4   5-20   21-84   85-340   341-1364 ...
//                bits    2    4     6      10      12       14
//
//   signed       var-int |v| | sign bit (1 = negative), left out for 0
//
// A run of ones never ends a tri-int, so ones that fill up a last byte cannot be taken for a value.

#include <array>

#include "ombix/util/bits.h"

namespace Ombix {

/// A value and the number of bits that it, or its code, takes.
struct BitField {
    std::uint64_t value = 0;
    unsigned length = 0;
};

inline constexpr unsigned kLastVarClass32 = 16;
inline constexpr unsigned kLastVarClass64 = 32;

/// What the stream readers answer for a tri-int that runs off the end of the data.
inline constexpr unsigned kNoTriInt = ~0U;

/// No tri-int in a file begins with this many ones.
inline constexpr unsigned kTooManyOnes = 32;

/// The smallest value of each var-int class: (4^k - 1) / 3.
inline constexpr auto kVarBase = [] {
    std::array<std::uint64_t, kLastVarClass64 + 1> bases{};
    for (unsigned k = 0; k < bases.size(); ++k) {
        bases[k] = lowMask(2 * k) / 3;
    }
    return bases;
}();

[[nodiscard]] constexpr unsigned triIntLength(unsigned k) {
    return 2 * (k / 3) + 2;
}

/// The code of `k`, which must be below 96 to fit in a word.
[[nodiscard]] constexpr BitField encodeTriInt(unsigned k) {
    const unsigned ones = 2 * (k / 3);
    return {lowMask(ones) | std::uint64_t{k % 3} << ones, ones + 2};
}

/// The tri-int at the bottom of `word`. The caller checks its length against the bits that the word really held.
[[nodiscard]] constexpr BitField decodeTriInt(std::uint64_t word) {
    const unsigned ones = static_cast<unsigned>(std::countr_one(word)) & ~1U;
    const std::uint64_t last = ones < 64 ? word >> ones & 3 : 0;
    return {std::uint64_t{ones} / 2 * 3 + last, ones + 2};
}

[[nodiscard]] constexpr unsigned varClass(std::uint64_t value) {
    return value < kVarBase[kLastVarClass64] ? floorLog2(3 * value + 1) / 2 : kLastVarClass64;
}

/// What the var-ints of one class have in common.
struct VarShape {
    std::uint32_t base = 0;
    std::uint16_t prefix = 0;  ///< the class as a tri-int
    std::uint8_t prefixLength = 0;
    std::uint8_t length = 0;  ///< of the whole code
};

inline constexpr auto kVarShapeByClass = [] {
    std::array<VarShape, kLastVarClass32 + 1> shapes{};
    for (unsigned k = 0; k < shapes.size(); ++k) {
        const BitField prefix = encodeTriInt(k);
        shapes[k] = {static_cast<std::uint32_t>(kVarBase[k]), static_cast<std::uint16_t>(prefix.value),
                     static_cast<std::uint8_t>(prefix.length), static_cast<std::uint8_t>(prefix.length + 2 * k)};
    }
    return shapes;
}();

/// The first byte of a code tells its class, unless it is all ones; that entry has length 0.
inline constexpr auto kVarShapeByFirstByte = [] {
    std::array<VarShape, 256> shapes{};
    for (unsigned byte = 0; byte < 255; ++byte) {
        shapes[byte] = kVarShapeByClass[decodeTriInt(byte).value];
    }
    return shapes;
}();

/// The code of `value`: 44 bits at most.
[[nodiscard]] constexpr BitField encodeVar(std::uint32_t value) {
    const VarShape& shape = kVarShapeByClass[varClass(value)];
    return {shape.prefix | std::uint64_t{value - shape.base} << shape.prefixLength, shape.length};
}

/// The var-int at the bottom of `word`; length 0 if its class is beyond those of 32-bit values.
[[nodiscard]] constexpr BitField decodeVar(std::uint64_t word) {
    const VarShape* shape = &kVarShapeByFirstByte[word & 255];
    if (shape->length == 0) [[unlikely]] {
        const std::uint64_t k = decodeTriInt(word).value;
        if (k > kLastVarClass32) {
            return {};
        }
        shape = &kVarShapeByClass[k];
    }
    const std::uint64_t code = word & ((std::uint64_t{1} << shape->length) - 1);
    return {shape->base + (code >> shape->prefixLength), shape->length};
}

}  // namespace Ombix
