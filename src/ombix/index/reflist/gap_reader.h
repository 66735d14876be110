#pragma once

// A stored reference list is var-ints and nothing else: no header, count or terminator.
//
//   plain        gap | gap | ...                   3, 4, 5, 9  ->  3 0 0 3      ->  09 F9
//   run-length   gap extra | gap extra | ...       3, 4, 5, 9  ->  3 2  3 0     ->  59 C9
//
// A gap is the number of references skipped since the last one (or since 0), and an extra is a run's length minus 1.
// Ones fill up the last byte. Where a list ends, its dictionary knows.

#include <vector>

#include "ombix/index/reflist/bitmap_store.h"
#include "ombix/index/reflist/run.h"
#include "ombix/util/file.h"
#include "ombix/util/var_int.h"

namespace Ombix {

/// Where a stored list lies and how to read it.
struct StoredList {
    File* file = nullptr;
    std::uint64_t start = 0;
    std::uint64_t length = 0;  ///< in bytes
    bool rle = false;
    std::uint64_t maxRef = 0;  ///< a reference that is not below this is damage
    /// One above the last reference that the list's writer can have put into it, where that is less than `maxRef`.
    std::uint64_t limit = kNoRef;
};

/// Decodes a stored list as a `RunSource`. It reads the file a window at a time, so others may use the file between
/// calls. A call that throws leaves the reader where it was.
class GapReader {
public:
    GapReader() = default;
    explicit GapReader(const StoredList& list) : list_(list) {}

    /// Starts over on another list, reusing the window's memory.
    void attach(const StoredList& list);

    bool next(Run& run) {
        if (bit_ + kLookaheadBits > windowBits_ && !approachEnd()) [[unlikely]] {
            return false;
        }
        std::size_t bit = bit_;
        const std::uint64_t gap = readValue(bit);
        const std::uint64_t length = list_.rle ? readValue(bit) + 1 : 1;
        if (gap + length > list_.maxRef - nextRef_) [[unlikely]] {
            failAt(bit);
        }
        run = {nextRef_ + gap, length};
        nextRef_ = run.end();
        bit_ = bit;
        return true;
    }

    /// Whether `next` would answer false.
    [[nodiscard]] bool atEnd() { return !approachEnd(); }

    /// Adds the rest of the list to `target`, much faster than `next` could. References from `limit` on may be left
    /// out.
    void fill(RLC_Bitmap::references::filler& target, std::uint64_t limit = kNoRef);

private:
    /// More than the longest gap and extra together.
    static constexpr unsigned kLookaheadBits = 128;

    /// Moves the window on if it is nearly used up. False if the list has no more values.
    bool approachEnd();
    void loadWindow();
    void fillPlain(RLC_Bitmap::references::filler& target, std::uint64_t limit);

    std::uint64_t readValue(std::size_t& bit) const {
        const BitField code = decodeVar(loadBits(window_.data(), bit));
        if (code.length == 0 || bit + code.length > windowBits_) [[unlikely]] {
            failToRead(bit);
        }
        bit += code.length;
        return code.value;
    }
    [[noreturn]] void failToRead(std::size_t bit) const;
    [[noreturn]] void failAt(std::size_t bit) const;

    StoredList list_;
    std::vector<unsigned char> window_;  ///< bytes of the list, then a word of ones so that loads need no check
    std::uint64_t windowStart_ = 0;      ///< in bytes from the start of the list
    std::size_t windowBits_ = 0;
    std::size_t bit_ = 0;        ///< within the window
    std::uint64_t nextRef_ = 0;  ///< what a gap of 0 would give
};

static_assert(RunSource<GapReader>);

}  // namespace Ombix
