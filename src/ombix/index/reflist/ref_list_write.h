#pragma once

// Reference lists while an index is built. They are kept in their stored form (see gap_reader.h) from the start, so a
// build needs little more memory than its files will take.

#include <array>
#include <cassert>

#include "ombix/index/collator/key.h"
#include "ombix/util/byte_pool.h"
#include "ombix/util/segment_pool.h"
#include "ombix/util/var_int.h"

namespace Ombix {

/// One page of a list's bits. Every page but the newest is full to the last bit, so a code may lie across two.
class LoadSmallIntList {
public:
    static constexpr unsigned kDataBytes = 31;
    static constexpr unsigned kDataBits = 8 * kDataBytes;

    [[nodiscard]] unsigned getBitCount() const { return static_cast<unsigned>(words_.back() >> kCountShift); }
    [[nodiscard]] const unsigned char* getBytes() const { return reinterpret_cast<const unsigned char*>(&words_); }

    /// Appends `bits`, which has at most 56 and none above `numBits`. False, with nothing changed, if they do not fit.
    bool addBits(unsigned numBits, std::uint64_t bits) {
        const unsigned used = getBitCount();
        if (used + numBits > kDataBits) [[unlikely]] {
            return false;
        }
        // What fits never spills out of the last word, so the wrapped index ORs in zeros and saves a branch.
        words_[used / 64] |= bits << used % 64;
        words_[(used / 64 + 1) % words_.size()] |= bits >> 1 >> (63 - used % 64);
        words_.back() += std::uint64_t{numBits} << kCountShift;
        return true;
    }

    bool addVar(unsigned v) {
        const BitField code = encodeVar(v);
        return addBits(code.length, code.value);
    }

    /// Appends as much of the code of `v` as fits. Returns how many bits did not, and leaves them in `*rest`.
    unsigned addVarSplit(unsigned v, std::uint64_t* rest);

    LoadSmallIntList* newer = nullptr;

private:
    static constexpr unsigned kCountShift = 56;

    std::array<std::uint64_t, 4> words_{};  ///< the data bytes, then one byte that counts the bits used
};

using ListPagePool = SegmentPool<LoadSmallIntList>;

/// The head of a list that was given more than one reference.
class refListNode {
public:
    refListNode(unsigned first, ListPagePool* pages, bool rle);

    /// Adds `ref`, which must not be below the last one. False if it is the last one again.
    bool append(unsigned ref, ListPagePool* pages) {
        assert(ref >= last_);
        if (ref == last_) {
            return false;
        }
        const unsigned gap = ref - last_ - 1;
        if (!rle_) {
            put(gap, pages);
        } else if (gap == 0) {
            ++extra_;
        } else {
            // Half a pair would shift all that follows.
            pages->reserve();
            put(extra_, pages);
            put(gap, pages);
            extra_ = 0;
        }
        last_ = ref;
        ++laterRefs_;
        return true;
    }

    void put(unsigned value, ListPagePool* pages) {
        if (!newest_->addVar(value)) [[unlikely]] {
            putAcrossPages(value, pages);
        }
    }

    [[nodiscard]] std::uint64_t getCount() const { return std::uint64_t{laterRefs_} + 1; }
    void write(File* file) const;

private:
    void putAcrossPages(unsigned value, ListPagePool* pages);

    LoadSmallIntList* oldest_;
    LoadSmallIntList* newest_;
    unsigned last_;
    unsigned laterRefs_ = 0;  ///< those after the first, so that all 2^32 can be counted
    unsigned extra_ = 0;      ///< of the run in progress, which is not in the pages yet
    bool rle_;
};

using ListNodePool = SegmentPool<refListNode>;

/// A term and its list. Most terms of a large dictionary occur once, so one reference is held without any allocation.
class RefList_Write {
public:
    /// A free slot of a hash table.
    RefList_Write() = default;
    RefList_Write(const Key& key, unsigned ref) : key_(key), value_(std::uintptr_t{ref} * 2 + 1) {}

    [[nodiscard]] bool isEmpty() const { return value_ == 0; }
    [[nodiscard]] bool isSingle() const { return value_ % 2 == 1; }
    [[nodiscard]] unsigned singleRef() const { return static_cast<unsigned>(value_ / 2); }
    [[nodiscard]] Key getKey() const { return key_; }
    void setKey(const Key& key) { key_ = key; }
    [[nodiscard]] std::uint64_t getCount() const { return isSingle() ? 1 : node()->getCount(); }

    /// Adds `ref`, which must not be below the last one. `rle` must be the same in every call on one list.
    void addRef(unsigned ref, bool rle, ListNodePool* nodes, ListPagePool* pages) {
        if (isSingle()) [[unlikely]] {
            value_ = reinterpret_cast<std::uintptr_t>(nodes->create(singleRef(), pages, rle));
        }
        node()->append(ref, pages);
    }

    /// Writes the list at the file's position, or throws `File_Cant_Write`. The list does not change.
    void write(File* file, bool rle) const;

private:
    [[nodiscard]] refListNode* node() const { return std::bit_cast<refListNode*>(value_); }

    Key key_;
    std::uintptr_t value_ = 0;  ///< 0, or a single reference * 2 + 1, or the address of a `refListNode`
};

/// The memory that all indexes of one build share.
struct buildPools {
    explicit buildPools(outOfMemory* handler = nullptr) : keys(handler), nodes(handler), pages(handler) {}

    /// Frees everything, which ends the life of every key and list made from these pools.
    void reset();

    BytePool keys;
    ListNodePool nodes;
    ListPagePool pages;
    bool isInUse = false;  ///< see `PoolUse`
};

}  // namespace Ombix
