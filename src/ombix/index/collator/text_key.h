#pragma once

// The word of a text key. No file holds one.
//
//            63                   16 15      8 7    4 3      1  0
//   small    |      up to seven bytes         |  0   | length | 0 |
//   big      | address of the bytes  |        length          | 1 |

#include <cassert>

#include "ombix/index/collator/collator.h"

namespace Ombix::TextKey {

inline constexpr unsigned kMaxSmallBytes = 7;
inline constexpr unsigned kMaxBytes = 32767;
inline constexpr unsigned kAddressShift = 16;

[[nodiscard]] inline bool is_small(const Key& key) {
    return Collator::getKeyVal(key) % 2 == 0;
}

/// The key of at most `kMaxBytes` bytes. A big one borrows them; a small one has zeros after them.
[[nodiscard]] inline Key over(Ref<unsigned char> bytes) {
    if (bytes.length <= kMaxSmallBytes) {
        return Collator::makeKey(loadPartialWord(bytes.data, bytes.length) << 8 | bytes.length << 1);
    }
    const auto address = reinterpret_cast<std::uintptr_t>(bytes.data);
    assert(bytes.length <= kMaxBytes && address >> (64 - kAddressShift) == 0);
    return Collator::makeKey(address << kAddressShift | bytes.length << 1 | 1);
}

/// The key's bytes, which may lie inside `key`.
[[nodiscard]] inline Ref<unsigned char> bytes(const Key& key) {
    const std::uint64_t word = Collator::getKeyVal(key);
    if (is_small(key)) {
        return {Collator::getKeyValPtr(&key) + 1, static_cast<unsigned>(word >> 1 & kMaxSmallBytes)};
    }
    return {std::bit_cast<const unsigned char*>(word >> kAddressShift), static_cast<unsigned>(word >> 1 & kMaxBytes)};
}

}  // namespace Ombix::TextKey
