#pragma once

// A paged dictionary: keys in ascending order, each with the same number of 64-bit targets. Little-endian.
//
//   | page 0 | page 1 | ... | dictHeader | dict_page_info per page | first key of each page |
//                           ^ the dictionary's position
//
// A page is a bit stream of at most 8,192 bytes:
//
//   first term    var-int per target
//   other terms   the key as a delta (see the collators) | var-int per target
//
// In a column that increases, a target after the page's first is stored as its growth. A page's first key is kept
// outside the page, so a lookup picks its page without decoding any.

#include <array>
#include <vector>

#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

inline constexpr unsigned kDictPageBytes = 0x2000;

struct dictHeader {
    std::uint64_t pageBytes = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t firstKeyBytes = 0;
    std::array<std::uint8_t, 16> reserved{};
};
static_assert(sizeof(dictHeader) == 32);

struct dict_page_info {
    std::uint16_t byteLength = 0;
    std::uint16_t keyCount = 0;
    std::uint16_t key32Storage = 0;  ///< the bytes that the page's text keys need outside their words
    std::uint16_t key64Storage = 0;  ///< not read, and may wrap
    std::uint16_t firstKeyLength = 0;
};
static_assert(sizeof(dict_page_info) == 10);

/// One target of a term.
class OffsetTarg {
public:
    OffsetTarg(std::uint64_t value = 0) : value_(value) {}

    [[nodiscard]] std::uint64_t get() const { return value_; }
    bool operator==(const OffsetTarg&) const = default;

    bool writeDelta(MemBitStream* stream, const OffsetTarg& base) const { return stream->addVar(value_ - base.value_); }
    void readDelta(MemBitStream* stream, const OffsetTarg& base) {
        value_ = base.value_ + stream->getVar<std::uint64_t>();
    }

private:
    std::uint64_t value_;
};

}  // namespace Ombix
