#pragma once

// A set of 64-bit references as bits. A reference is a page number and a bit of that page:
//
//   63                      16 15          0
//   |       page number       |    bit     |
//
// Pages are held in blocks. A block is a stretch of page numbers that all show the same page: nearly always one, but
// any number of full pages make a single block too, which is why the complement of a small set costs nothing however
// large its universe is. Pages without a set bit are not held. Stores share pages until one of them writes.

#include <QSharedData>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "ombix/index/reflist/bitmap_list.h"
#include "ombix/index/reflist/run.h"
#include "ombix/util/bits.h"

namespace Ombix {

class RLC_Bitmap::references : public QSharedData {
public:
    static constexpr unsigned PAGE_BITS = 0x10000;
    static constexpr unsigned BUFTYPE_BITS = 64;
    static constexpr unsigned PAGE_LEN = PAGE_BITS / BUFTYPE_BITS;

    class filler;

    explicit references(std::uint64_t bound) : bound_(bound) {}

    [[nodiscard]] std::uint64_t getCount() const { return count_; }
    /// The bound that the store was made with, or one above its last reference if that is more.
    [[nodiscard]] std::uint64_t getBound() const { return std::max(bound_, getLast() + 1); }
    // Both are `kNoRef` for an empty store.
    [[nodiscard]] std::uint64_t getFirst() const { return forward(1, kNoRef); }
    [[nodiscard]] std::uint64_t getLast() const { return backward(1, kNoRef); }

    /// The `d`-th reference after `loc`, or from the start if `loc` is `kNoRef`; `kNoRef` if there is none.
    [[nodiscard]] std::uint64_t forward(std::uint64_t d, std::uint64_t loc) const;
    /// The `d`-th reference before `loc`; `kNoRef` if there is none.
    [[nodiscard]] std::uint64_t backward(std::uint64_t d, std::uint64_t loc) const;
    /// If `ref` is held, `*pos`, when given, becomes the number of references below it.
    bool hasRef(std::uint64_t ref, std::uint64_t* pos) const;
    /// Visits at most `count` references, those from `from` on. False if the visitor stopped.
    bool forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) const;

    void addRef(std::uint64_t ref);
    void removeRef(std::uint64_t ref);
    void setRange(std::uint64_t start, std::uint64_t count);

    // `other` must be another object.
    void intersect(const references& other);
    void unite(const references& other);
    void subtract(const references& other);

private:
    struct page {
        [[nodiscard]] bool isFull() const { return count == PAGE_BITS; }
        [[nodiscard]] bool has(unsigned bit) const { return words[bit / BUFTYPE_BITS] >> bit % BUFTYPE_BITS & 1; }
        [[nodiscard]] unsigned countBelow(unsigned bit) const;

        // Pass over `skip` set bits and answer the next one. If the page ends first they answer `PAGE_BITS`, with
        // `skip` lowered by the bits passed.
        unsigned findUp(unsigned from, std::uint64_t& skip) const;
        unsigned findDown(unsigned from, std::uint64_t& skip) const;

        /// Returns how many of the bits were clear.
        unsigned setRange(unsigned from, unsigned length);

        std::array<std::uint64_t, PAGE_LEN> words{};
        unsigned count = 0;
    };

    struct block {
        std::uint64_t endPage;
        std::shared_ptr<page> bits;
    };

    /// Keyed by first page number.
    using Blocks = std::map<std::uint64_t, block>;

    enum class Operation { And, Or, AndNot };

    static std::uint64_t countOf(const Blocks::value_type& entry) {
        return (entry.second.endPage - entry.first) * entry.second.bits->count;
    }
    /// A clear page, or a copy of one.
    template <class... Source>
    static std::shared_ptr<page> makePage(const Source&... source);
    static page& unshare(std::shared_ptr<page>& bits);
    static void combinePages(std::shared_ptr<page>& own, const std::shared_ptr<page>& other, Operation operation);

    /// The first block that holds page `number` or a later one.
    [[nodiscard]] Blocks::const_iterator blockFrom(std::uint64_t number) const;
    [[nodiscard]] const page* findPage(std::uint64_t number) const;
    /// Page `number` for writing. If it is new, the caller must set a bit in it.
    page& getMutable(std::uint64_t number);

    /// Cuts the block that reaches across the start of page `number`, and returns the first block from there on.
    Blocks::iterator splitAt(std::uint64_t number);
    void insertBlock(std::uint64_t firstPage, const block& added);
    void removePages(std::uint64_t firstPage, std::uint64_t endPage);
    void fillPages(std::uint64_t firstPage, std::uint64_t endPage);
    void combineBlock(const Blocks::value_type& other, Operation operation);

    std::uint64_t bound_;
    std::uint64_t count_ = 0;
    Blocks blocks_;
};

/// Sets many bits in a store, remembering where its pages are. Nothing else may change the store meanwhile.
class RLC_Bitmap::references::filler {
public:
    /// With `within`, the bits of pages that are missing there may be left out: the caller has no use for them.
    explicit filler(references& target, const references* within = nullptr) : target_(target), within_(within) {}

    void add(std::uint64_t ref) {
        if (page* bits = pageFor(ref)) {
            const unsigned isNew = !bits->has(ref % PAGE_BITS);
            bits->words[ref % PAGE_BITS / BUFTYPE_BITS] |= std::uint64_t{1} << ref % BUFTYPE_BITS;
            bits->count += isNew;
            target_.count_ += isNew;
        }
    }

    /// Adds `start + i` for each set bit i of `mask`. There are `count` of them, and at least one.
    void addGroup(std::uint64_t start, std::uint64_t mask, unsigned count) {
        const unsigned index = start % PAGE_BITS / BUFTYPE_BITS;
        if (index == PAGE_LEN - 1) [[unlikely]] {
            for (; mask != 0; mask &= mask - 1) {
                add(start + std::countr_zero(mask));
            }
        } else if (page* bits = pageFor(start)) {
            const unsigned shift = start % BUFTYPE_BITS;
            const std::uint64_t low = mask << shift;
            const std::uint64_t high = mask >> 1 >> (BUFTYPE_BITS - 1 - shift);
            // The two parts lie at opposite ends of their words, so one word can hold what was set already in both.
            if (const std::uint64_t known = (bits->words[index] & low) | (bits->words[index + 1] & high)) [[unlikely]] {
                count -= bitsSet(known);
            }
            bits->words[index] |= low;
            bits->words[index + 1] |= high;
            bits->count += count;
            target_.count_ += count;
        }
    }

    void addRun(Run run);
    void addRuns(RunSource auto& runs) {
        for (Run run; runs.next(run);) {
            addRun(run);
        }
    }

private:
    struct KnownPage {
        std::uint64_t number = kNoRef;
        page* bits = nullptr;
    };

    /// The page of `ref`; null if there is no point in writing to it.
    page* pageFor(std::uint64_t ref) {
        const std::uint64_t number = ref / PAGE_BITS;
        const KnownPage& known = slotOf(number);
        return known.number == number ? known.bits : lookUp(number);
    }
    KnownPage& slotOf(std::uint64_t number) { return known_[number & slotMask_]; }
    [[gnu::cold]] page* lookUp(std::uint64_t number);

    references& target_;
    const references* within_;
    // The table doubles once it has had more misses than it has slots, so it soon has room for all pages in use.
    unsigned slotMask_ = 15;
    unsigned misses_ = 0;
    std::vector<KnownPage> known_ = std::vector<KnownPage>(slotMask_ + 1);
};

template <RunSource Source>
void RLC_Bitmap::setRuns(Source& runs) {
    change([&](auto& store) { references::filler(*store).addRuns(runs); });
}

template <RunSource Source>
void RLC_Bitmap::clearRuns(Source& runs) {
    references cleared(0);
    references::filler(cleared, &store()).addRuns(runs);
    change([&](auto& store) { store->subtract(cleared); });
}

}  // namespace Ombix
