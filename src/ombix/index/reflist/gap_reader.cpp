#include "ombix/index/reflist/gap_reader.h"

#include <algorithm>

#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

namespace {

constexpr unsigned kWindowBytes = 8192;
constexpr unsigned kPaddingBytes = 8;

/// The references that a few bits of a plain list stand for. Dense lists have several gaps in so few bits, and one
/// table lookup turns them into a piece of bitmap.
struct alignas(8) Group {
    std::uint32_t mask = 0;  ///< bit i: the reference that a gap of i would give
    std::uint8_t span = 0;   ///< up to just after the last reference
    std::uint8_t count = 0;
    std::uint8_t bits = 0;  ///< that the codes take; 0 if not even the first fits in a group
};

constexpr unsigned kGroupBits = 12;
constexpr unsigned kMaxGroupSpan = 32;
/// Two groups make a word of bitmap, and one load brings the codes of two such pairs.
constexpr unsigned kPairsPerLoad = kLoadedBits / kGroupBits / 2;

constexpr Group makeGroup(std::uint64_t bits) {
    Group group;
    for (BitField gap = decodeVar(bits); gap.length != 0; gap = decodeVar(bits >>= gap.length)) {
        if (group.bits + gap.length > kGroupBits || group.span + gap.value >= kMaxGroupSpan) {
            break;
        }
        group.span += gap.value + 1;
        group.mask |= 1U << (group.span - 1);
        group.bits += gap.length;
        ++group.count;
    }
    return group;
}

constexpr auto kGroups = [] {
    std::array<Group, 1U << kGroupBits> groups;
    for (unsigned bits = 0; bits < groups.size(); ++bits) {
        groups[bits] = makeGroup(bits);
    }
    return groups;
}();

const Group& groupAt(std::uint64_t word) {
    return kGroups[word % kGroups.size()];
}

}  // namespace

void GapReader::attach(const StoredList& list) {
    list_ = list;
    windowStart_ = windowBits_ = bit_ = nextRef_ = 0;
}

void GapReader::loadWindow() {
    windowStart_ += bit_ / 8;
    bit_ %= 8;
    windowBits_ = 0;
    const auto bytes = static_cast<unsigned>(std::min<std::uint64_t>(kWindowBytes, list_.length - windowStart_));
    window_.resize(std::max<std::size_t>(window_.size(), bytes + kPaddingBytes));
    if (!list_.file->seek(list_.start + windowStart_) || list_.file->read(window_.data(), bytes) != bytes) {
        throw File_Cant_Read(list_.file);
    }
    std::fill_n(window_.data() + bytes, kPaddingBytes, 0xFF);
    windowBits_ = std::size_t{8} * bytes;
}

bool GapReader::approachEnd() {
    if (bit_ + kLookaheadBits > windowBits_ && windowStart_ + windowBits_ / 8 < list_.length) {
        loadWindow();
    }
    return bit_ < windowBits_ && bit_ + std::countr_one(loadBits(window_.data(), bit_)) < windowBits_;
}

void GapReader::failToRead(std::size_t bit) const {
    const std::uint64_t word = loadBits(window_.data(), bit);
    const unsigned ones = std::countr_one(word);
    if (ones >= kTooManyOnes && bit + ones < windowBits_) {
        throw File_Corrupt(list_.file);
    }
    failAt(std::min(bit + decodeTriInt(word).length, windowBits_));
}

void GapReader::failAt(std::size_t bit) const {
    throw MemBitStream::Corrupt(8 * (list_.start + windowStart_) + bit);
}

void GapReader::fill(RLC_Bitmap::references::filler& target, std::uint64_t limit) {
    for (Run run; nextRef_ < limit && next(run);) {
        if (list_.rle) {
            target.addRun(run);
        } else {
            target.add(run.start);
            fillPlain(target, limit);
        }
    }
}

/// The inner loop of every query. It leaves to `next` whatever needs care: the end of the window, the last references
/// before the bound, and damage.
void GapReader::fillPlain(RLC_Bitmap::references::filler& target, std::uint64_t limit) {
    constexpr std::uint64_t kMaxAdvance = std::uint64_t{2} * kPairsPerLoad * kMaxGroupSpan;
    const std::uint64_t maxRef = list_.maxRef;
    const std::uint64_t stop = std::min(limit, maxRef - std::min(maxRef, kMaxAdvance));
    const unsigned char* bytes = window_.data();
    const std::size_t windowBits = windowBits_;
    std::size_t bit = bit_;
    std::uint64_t ref = nextRef_;

    while (bit + kLoadedBits <= windowBits && ref < stop) {
        std::uint64_t word = loadBits(bytes, bit);
        if (groupAt(word).bits == 0) {
            const BitField gap = decodeVar(word);
            if (gap.length == 0 || gap.value >= maxRef - ref) {
                break;
            }
            target.add(ref + gap.value);
            ref += gap.value + 1;
            bit += gap.length;
            continue;
        }
        for (unsigned pair = 0; pair < kPairsPerLoad; ++pair) {
            const Group& first = groupAt(word);
            const Group& second = groupAt(word >> first.bits);
            const unsigned bits = first.bits + second.bits;
            const unsigned span = first.span + second.span;
            if (bits != 0) {
                target.addGroup(ref, first.mask | std::uint64_t{second.mask} << first.span, first.count + second.count);
            }
            ref += span;
            bit += bits;
            word >>= bits;
        }
    }
    bit_ = bit;
    nextRef_ = ref;
}

}  // namespace Ombix
