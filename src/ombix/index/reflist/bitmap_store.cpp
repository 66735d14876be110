/*
 * Keeps a set of 64-bit references in a sorted map of blocks, each pointing to a shared page of
 * 65536 bits. Searches find a block through blockFrom or the map, pass over whole pages by
 * multiplying page counts, and scan words only in the page where the search starts or the answer
 * lies. Before a page is written, splitAt cuts it out of its block and unshare copies it if
 * another holder remains. Set operations go block against block, and filler loads many bits while
 * caching page pointers. Each page has a count of its set bits and the store has a total, so a
 * write must update both.
 */
#include "ombix/index/reflist/bitmap_store.h"

#include <algorithm>

#include "ombix/util/bit_count.h"
#include "ombix/util/recycling_allocator.h"

namespace Ombix {

namespace {

using Store = RLC_Bitmap::references;

// One above the highest page number, 2^48 with 64-bit references, so that it can end a range that
// takes in every page.
constexpr std::uint64_t kAllPages = kNoRef / Store::PAGE_BITS + 1;
/// Those of the 2^32 records that a list can cover.
constexpr std::size_t kMaxKnownPages = 65536;

/// Replaces each word by `combine(it, the other's)`, and returns the number of set bits that result.
template <class Words, class Combine>
unsigned combineWords(Words& own, const Words& other, Combine combine) {
    std::transform(own.begin(), own.end(), other.begin(), own.begin(), combine);
    return bitsSetIn(own);
}

}  // namespace

// Adds up the words before the one with `bit`, then the lower bits of that word. For bit 130 these
// are words 0 and 1 and the two lowest bits of word 2.
unsigned Store::page::countBelow(unsigned bit) const {
    const unsigned index = bit / BUFTYPE_BITS;
    return bitsSetIn(std::span(words).first(index)) + bitsSet(words[index] & lowMask(bit % BUFTYPE_BITS));
}

unsigned Store::page::findUp(unsigned from, std::uint64_t& skip) const {
    // Hides the bits below `from`, which matters in the first word only; the loop step lifts the
    // mask for the rest.
    std::uint64_t wanted = ~lowMask(from % BUFTYPE_BITS);
    for (unsigned index = from / BUFTYPE_BITS; index < PAGE_LEN; ++index, wanted = ~std::uint64_t{0}) {
        std::uint64_t word = words[index] & wanted;
        if (word == 0) {
            continue;
        }
        if (skip > 0 && skip >= bitsSet(word)) {
            skip -= bitsSet(word);
            continue;
        }
        for (; skip > 0; --skip) {
            // Clears the lowest set bit. With bits 3, 7 and 9 set and a `skip` of 1, bit 3 goes
            // and 7 is the answer.
            word &= word - 1;
        }
        return index * BUFTYPE_BITS + std::countr_zero(word);
    }
    return PAGE_BITS;
}

unsigned Store::page::findDown(unsigned from, std::uint64_t& skip) const {
    std::uint64_t wanted = lowMask(from % BUFTYPE_BITS + 1);
    for (unsigned index = from / BUFTYPE_BITS + 1; index-- > 0; wanted = ~std::uint64_t{0}) {
        std::uint64_t word = words[index] & wanted;
        // An empty word counts as 0 bits and always lands here, so floorLog2 below never gets a
        // zero.
        if (const unsigned held = word ? bitsSet(word) : 0; skip >= held) {
            skip -= held;
            continue;
        }
        for (; skip > 0; --skip) {
            word &= lowMask(floorLog2(word));
        }
        return index * BUFTYPE_BITS + floorLog2(word);
    }
    return PAGE_BITS;
}

// The range must end within the page. All its bits are first taken as new, then those found set
// are taken off, word by word: bits 60 to 69 are four bits of word 0 and six of word 1.
unsigned Store::page::setRange(unsigned from, unsigned length) {
    unsigned added = length;
    for (const unsigned end = from + length; from < end;) {
        const unsigned bits = std::min(end - from, BUFTYPE_BITS - from % BUFTYPE_BITS);
        const std::uint64_t mask = lowMask(bits) << from % BUFTYPE_BITS;
        std::uint64_t& word = words[from / BUFTYPE_BITS];
        if ((word & mask) != 0) {
            added -= bitsSet(word & mask);
        }
        word |= mask;
        from += bits;
    }
    count += added;
    return added;
}

// Blocks do not overlap, so only the last one that starts at or before `number` can hold that
// page.
Store::Blocks::const_iterator Store::blockFrom(std::uint64_t number) const {
    const auto after = blocks_.upper_bound(number);
    return after != blocks_.begin() && std::prev(after)->second.endPage > number ? std::prev(after) : after;
}

const Store::page* Store::findPage(std::uint64_t number) const {
    const auto found = blockFrom(number);
    return found != blocks_.end() && found->first <= number ? found->second.bits.get() : nullptr;
}

// `d` must be at least 1, and a `loc` of `kNoRef` wraps `from` to 0. In a block of full pages from
// 0 on, `d` = 200001 from the start gives a `skip` of 200000: page 0 takes 65536, the remaining
// 134464 pass two more pages, and bit 3392 of page 3 is reference 200000.
std::uint64_t Store::forward(std::uint64_t d, std::uint64_t loc) const {
    const std::uint64_t from = loc + 1;
    std::uint64_t skip = d - 1;
    for (auto it = blockFrom(from / PAGE_BITS); it != blocks_.end(); ++it) {
        const page& bits = *it->second.bits;
        std::uint64_t number = it->first;
        // The search begins inside this block, so its first page may count only in part and has to
        // be scanned before whole pages can be multiplied.
        if (number <= from / PAGE_BITS) {
            number = from / PAGE_BITS;
            if (const unsigned bit = bits.findUp(from % PAGE_BITS, skip); bit < PAGE_BITS) {
                return number * PAGE_BITS + bit;
            }
            ++number;
        }
        // `held` is 0 if the page just scanned was the last of the block; the search then goes on
        // with `skip` unchanged.
        if (const std::uint64_t held = (it->second.endPage - number) * bits.count; skip >= held) {
            skip -= held;
            continue;
        }
        number += skip / bits.count;
        skip %= bits.count;
        return number * PAGE_BITS + bits.findUp(0, skip);
    }
    return kNoRef;
}

std::uint64_t Store::backward(std::uint64_t d, std::uint64_t loc) const {
    // Nothing lies below 0, and `loc - 1` would wrap to the top of the range.
    if (loc == 0) {
        return kNoRef;
    }
    const std::uint64_t from = loc - 1;
    std::uint64_t skip = d - 1;
    // Starts with the last block that begins at or before the page of `from` and goes towards
    // lower pages.
    for (auto it = std::make_reverse_iterator(blocks_.upper_bound(from / PAGE_BITS)); it != blocks_.rend(); ++it) {
        const page& bits = *it->second.bits;
        std::uint64_t endPage = it->second.endPage;
        // The block reaches the page of `from`: that page is scanned from its bit downwards, and
        // only the pages below it count as whole.
        if (endPage > from / PAGE_BITS) {
            endPage = from / PAGE_BITS;
            if (const unsigned bit = bits.findDown(from % PAGE_BITS, skip); bit < PAGE_BITS) {
                return endPage * PAGE_BITS + bit;
            }
        }
        if (const std::uint64_t held = (endPage - it->first) * bits.count; skip >= held) {
            skip -= held;
            continue;
        }
        const std::uint64_t number = endPage - 1 - skip / bits.count;
        skip %= bits.count;
        return number * PAGE_BITS + bits.findDown(PAGE_BITS - 1, skip);
    }
    return kNoRef;
}

bool Store::hasRef(std::uint64_t ref, std::uint64_t* pos) const {
    const std::uint64_t number = ref / PAGE_BITS;
    const page* bits = findPage(number);
    if (!bits || !bits->has(ref % PAGE_BITS)) {
        return false;
    }
    if (pos) {
        auto it = blocks_.begin();
        // findPage has found the page, so a block that ends above `number` exists and stops this
        // loop.
        for (*pos = 0; it->second.endPage <= number; ++it) {
            *pos += countOf(*it);
        }
        *pos += (number - it->first) * bits->count + bits->countBelow(ref % PAGE_BITS);
    }
    return true;
}

bool Store::forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) const {
    for (auto it = blockFrom(from / PAGE_BITS); it != blocks_.end(); ++it) {
        const auto& words = it->second.bits->words;
        // The first block may begin before `from`, so the walk enters it at the page of `from`.
        // Its other pages show the same words under their own numbers.
        for (std::uint64_t number = std::max(it->first, from / PAGE_BITS); number < it->second.endPage; ++number) {
            const unsigned firstBit = number == from / PAGE_BITS ? from % PAGE_BITS : 0;
            std::uint64_t wanted = ~lowMask(firstBit % BUFTYPE_BITS);
            for (unsigned index = firstBit / BUFTYPE_BITS; index < PAGE_LEN; ++index, wanted = ~std::uint64_t{0}) {
                const std::uint64_t base = (number * PAGE_LEN + index) * BUFTYPE_BITS;
                for (std::uint64_t word = words[index] & wanted; word != 0; word &= word - 1) {
                    const std::uint64_t ref = base + std::countr_zero(word);
                    if (!f->onRef(&ref, 1)) {
                        return false;
                    }
                    // A `count` of 0 wraps here instead of reaching zero, and so sets no limit.
                    if (--count == 0) {
                        return true;
                    }
                }
            }
        }
    }
    return true;
}

Store::Blocks::iterator Store::splitAt(std::uint64_t number) {
    auto from = blocks_.lower_bound(number);
    if (from != blocks_.begin()) {
        if (block& before = std::prev(from)->second; before.endPage > number) {
            // The copy must be made before `before` is shortened, as it takes over the old end.
            // Splitting 2..9 at 5 gives 2..5 and 5..9, which share one page, so `count_` stays
            // right.
            from = blocks_.emplace_hint(from, number, before);
            before.endPage = number;
        }
    }
    return from;
}

// No block may start at `firstPage` yet: emplace would keep the old one and its references would
// be counted twice. An empty stretch is ignored.
void Store::insertBlock(std::uint64_t firstPage, const block& added) {
    if (firstPage < added.endPage) {
        count_ += countOf(*blocks_.emplace(firstPage, added).first);
    }
}

void Store::removePages(std::uint64_t firstPage, std::uint64_t endPage) {
    if (firstPage < endPage) {
        // Map iterators survive insertion, so `end` still holds after the second split.
        const auto end = splitAt(endPage);
        for (auto it = splitAt(firstPage); it != end; it = blocks_.erase(it)) {
            count_ -= countOf(*it);
        }
    }
}

// One page serves the whole stretch, so filling a million pages takes no more memory than filling
// one.
void Store::fillPages(std::uint64_t firstPage, std::uint64_t endPage) {
    const auto full = makePage();
    full->words.fill(~std::uint64_t{0});
    full->count = PAGE_BITS;
    removePages(firstPage, endPage);
    insertBlock(firstPage, {endPage, full});
}

template <class... Source>
std::shared_ptr<Store::page> Store::makePage(const Source&... source) {
    return std::allocate_shared<page>(RecyclingAllocator<page>(), source...);
}

// Other holders may be other stores, or blocks of this one that splitAt has cut apart.
Store::page& Store::unshare(std::shared_ptr<page>& bits) {
    if (bits.use_count() > 1) {
        bits = makePage(*bits);
    }
    return *bits;
}

// Cuts on both sides leave a block of exactly one page, so a write cannot show up in its
// neighbours. Writing page 5 of a block 0..100 leaves 0..5, 5..6 and 6..100, the middle one with
// its own copy.
Store::page& Store::getMutable(std::uint64_t number) {
    splitAt(number + 1);
    auto it = splitAt(number);
    if (it == blocks_.end() || it->first != number) {
        it = blocks_.emplace_hint(it, number, block{number + 1, makePage()});
    }
    return unshare(it->second.bits);
}

void Store::addRef(std::uint64_t ref) {
    count_ += getMutable(ref / PAGE_BITS).setRange(ref % PAGE_BITS, 1);
}

void Store::removeRef(std::uint64_t ref) {
    // Without this test getMutable would create an empty page for a missing reference, and the
    // counts would drop too far.
    if (!hasRef(ref, nullptr)) {
        return;
    }
    page& bits = getMutable(ref / PAGE_BITS);
    bits.words[ref % PAGE_BITS / BUFTYPE_BITS] &= ~(std::uint64_t{1} << ref % BUFTYPE_BITS);
    --count_;
    if (--bits.count == 0) {
        // getMutable has made this a block of its own, so its key is the page number.
        blocks_.erase(ref / PAGE_BITS);
    }
}

void Store::setRange(std::uint64_t start, std::uint64_t count) {
    filler(*this).addRun({start, count});
}

void Store::combinePages(std::shared_ptr<page>& own, const std::shared_ptr<page>& other, Operation operation) {
    // With a full page no word needs combining: Or yields the full page and And yields the other
    // one, which can be shared as it is.
    if (operation != Operation::AndNot && (own->isFull() || other->isFull())) {
        const bool keepsFullOne = operation == Operation::Or;
        if (own->isFull() != keepsFullOne) {
            own = other;
        }
        return;
    }
    page& bits = unshare(own);
    switch (operation) {
        case Operation::And:
            bits.count = combineWords(bits.words, other->words, std::bit_and());
            break;
        case Operation::Or:
            bits.count = combineWords(bits.words, other->words, std::bit_or());
            break;
        case Operation::AndNot:
            bits.count = combineWords(bits.words, other->words, [](auto a, auto b) { return a & ~b; });
            break;
    }
}

// Each stretch of own pages meets a single page of `other`, so one combination settles all of it.
// If own holds only page 3 and `other` has 0..10, Or inserts 0..3, combines page 3 and then
// inserts 4..10.
void Store::combineBlock(const Blocks::value_type& other, Operation operation) {
    const auto& [firstPage, theirs] = other;
    const auto end = splitAt(theirs.endPage);
    std::uint64_t done = firstPage;
    for (auto it = splitAt(firstPage); it != end;) {
        if (operation == Operation::Or) {
            insertBlock(done, {it->first, theirs.bits});
        }
        done = it->second.endPage;
        const std::uint64_t before = countOf(*it);
        combinePages(it->second.bits, theirs.bits, operation);
        // The difference may be negative; unsigned wrapping still gives the right sum.
        count_ += countOf(*it) - before;
        it = it->second.bits->count == 0 ? blocks_.erase(it) : std::next(it);
    }
    if (operation == Operation::Or) {
        insertBlock(done, theirs);
    }
}

// Pages in the gaps between the other's blocks, and after the last, have no partner and go whole.
// An empty `other` therefore clears the store.
void Store::intersect(const references& other) {
    std::uint64_t done = 0;
    for (const auto& entry : other.blocks_) {
        removePages(done, entry.first);
        combineBlock(entry, Operation::And);
        done = entry.second.endPage;
    }
    removePages(done, kAllPages);
}

void Store::unite(const references& other) {
    for (const auto& entry : other.blocks_) {
        combineBlock(entry, Operation::Or);
    }
}

void Store::subtract(const references& other) {
    for (const auto& entry : other.blocks_) {
        combineBlock(entry, Operation::AndNot);
    }
}

Store::page* Store::filler::lookUp(std::uint64_t number) {
    // A page's slot depends on the mask, so growing empties the table. This must come before
    // slotOf picks a slot for the new entry.
    if (known_.size() < kMaxKnownPages && ++misses_ > known_.size()) {
        known_.assign(2 * known_.size(), {});
        slotMask_ = 2 * slotMask_ + 1;
        misses_ = 0;
    }
    const page* existing = target_.findPage(number);
    // Null is remembered too, so further references to a page that is full or not wanted cost no
    // new search.
    const bool isPointless = (existing && existing->isFull()) || (within_ && !within_->findPage(number));
    page* bits = isPointless ? nullptr : &target_.getMutable(number);
    slotOf(number) = {number, bits};
    return bits;
}

// Works in up to three kinds of step: a part of a page, all whole pages at once, and the rest. A
// run from 65000 of length 200000 sets 536 bits in page 0, fills pages 1 to 3 and sets 2856 bits
// in page 4.
void Store::filler::addRun(Run run) {
    while (run.length > 0) {
        const unsigned from = run.start % PAGE_BITS;
        std::uint64_t done = std::min<std::uint64_t>(run.length, PAGE_BITS - from);
        if (done == PAGE_BITS) {
            done = run.length - run.length % PAGE_BITS;
            // What is known of the pages that are replaced no longer holds.
            for (std::uint64_t i = 0; i < std::min(done / PAGE_BITS, known_.size()); ++i) {
                slotOf(run.start / PAGE_BITS + i) = {};
            }
            target_.fillPages(run.start / PAGE_BITS, (run.start + done) / PAGE_BITS);
        } else if (page* bits = pageFor(run.start)) {
            target_.count_ += bits->setRange(from, static_cast<unsigned>(done));
        }
        run.start += done;
        run.length -= done;
    }
}

}  // namespace Ombix
