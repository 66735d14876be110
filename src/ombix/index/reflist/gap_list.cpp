/*
 * Answers cursor operations on a stored reference list by decoding its runs, and turns it into a
 * bitmap where that is not enough. Walk is a place in the decoded runs, of either the stored
 * references or, through inv_iter, the gaps between them. The cursor, the paging of forEach and
 * each hasRef use a Walk of their own, so they do not disturb each other. Operations that return
 * an Impl answer with this object while the list still serves, and otherwise with a new bitmap
 * that the caller takes over.
 */
#include "ombix/index/reflist/gap_list.h"

#include <algorithm>
#include <tuple>

#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

using Store = RLC_Bitmap::references;

/// What it takes to read a window of a list, or to clear a page of a bitmap, in units of decoding one run.
constexpr std::uint64_t kSetUpCost = 256;

// inv_iter checks the runs against the real bound itself, so its reader gets a copy of the list
// without one.
StoredList unbounded(StoredList list) {
    list.maxRef = kNoRef;
    return list;
}

}  // namespace

RLC_Index::inv_iter::inv_iter(const StoredList& list, std::uint64_t max)
    : stored_(unbounded(list)), maxRef_(list.maxRef), max_(max) {}

// A gap reaches from the end of one stored run to the start of the next. With `max` 10 and one
// stored run of 2 to 4, the gaps are {0, 2} and {5, 5}.
bool RLC_Index::inv_iter::next(Run& gap) {
    while (gapStart_ < max_) {
        // This value stands in for a next run once the list is used up, so the last gap ends at
        // `max_`.
        Run stored{max_, 0};
        // `overrun_` stays set, so a further call throws again without reading on.
        overrun_ = overrun_ || (stored_.next(stored) && stored.end() > maxRef_);
        if (overrun_) {
            throw Corrupt_Error("inv_iter buffer overrun", static_cast<std::int64_t>(maxRef_));
        }
        const std::uint64_t start = std::exchange(gapStart_, stored.end());
        if (start < stored.start) {
            gap = {start, std::min(stored.start, max_) - start};
            return true;
        }
    }
    return false;
}

RLC_Index::op_iter::op_iter(const StoredList& list, std::optional<std::uint64_t> notSize) : source_(iter(list)) {
    if (notSize) {
        source_.emplace<inv_iter>(list, *notSize);
    }
}

RLC_Index::Walk::Walk(const StoredList& list, std::optional<std::uint64_t> notSize) : runs(list, notSize) {
    skipRun();
}

void RLC_Index::Walk::skipRun() {
    // If no run follows, this value remains: length 0 marks the end, and `kNoRef` is what get()
    // then shows.
    Run following{kNoRef, 0};
    runs.next(following);
    position += run.length;
    ++runsPassed;
    run = following;
}

// Whole runs are passed first, then part of one. From {10, 5} with {20, 4} next, skipping 7 leaves
// {22, 2}.
void RLC_Index::Walk::skip(std::uint64_t n) {
    while (!atEnd() && n >= run.length) {
        n -= run.length;
        skipRun();
    }
    if (!atEnd()) {
        run = {run.start + n, run.length - n};
        position += n;
    }
}

RLC_Index::RLC_Index(const StoredList& list) : list_(list), cursor_(list, std::nullopt) {
    checkSound(!cursor_.atEnd(), list.file);
}

RLC_Bitmap* RLC_Index::op_and(std::vector<RLC_Index*> lists) {
    // Only the first list is decoded whole; each of the others just as far as something can still match.
    const auto rlcIndexLess = [](const RLC_Index* a, const RLC_Index* b) {
        // False sorts before true: plain lists come before complements, then run-length lists
        // before others, then shorter before longer. A complement is thus decoded first only if
        // all lists are complements.
        return std::tuple(a->notSize_.has_value(), !a->list_.rle, a->list_.length) <
               std::tuple(b->notSize_.has_value(), !b->list_.rle, b->list_.length);
    };
    std::sort(lists.begin(), lists.end(), rlcIndexLess);
    return lists.front()->asBitmap([&](RLC_Bitmap& result) {
        std::for_each(lists.begin() + 1, lists.end(), [&](RLC_Index* list) { list->op_and(&result); });
        // toBitmap carried over the first list's place, which does not fit the intersection.
        result.reset();
    });
}

RLC_Bitmap* RLC_Index::range(const std::function<bool(StoredList&)>& nextList, const RLC_Bitmap* within) {
    StoredList list;
    if (!nextList(list)) {
        return nullptr;
    }
    auto result = std::make_unique<RLC_Bitmap>(list.maxRef);
    result->change([&](auto& store) {
        const std::uint64_t limit = within ? within->getLimit() : kNoRef;
        // One filler serves all lists, so the pages that it remembers from one list are at hand
        // for the next.
        Store::filler target(*store, within ? &within->store() : nullptr);
        iter reader;
        do {
            reader.attach(list);
            checkSound(!reader.atEnd(), list.file);
            reader.fill(target, limit);
        } while (nextList(list));
    });
    return result.release();
}

RLC_Bitmap* RLC_Index::toBitmap() {
    auto bitmap = std::make_unique<RLC_Bitmap>(list_.maxRef);
    Store::filler target(*bitmap->store_);
    iter(list_).fill(target);
    if (notSize_) {
        bitmap->opNot(*notSize_);
        if (keepsNot_) {
            bitmap->keepNot();
        }
    }
    // The bitmap takes over the cursor's place, so a caller can switch to it in the middle of a
    // walk.
    bitmap->position_ = std::min(cursor_.position, bitmap->store().getCount());
    bitmap->current_ = cursor_.run.start;
    return bitmap.release();
}

template <class Operation>
RLC_Bitmap* RLC_Index::asBitmap(Operation operation) {
    // Owned here until `operation` is done, so an exception does not leak the bitmap.
    std::unique_ptr<RLC_Bitmap> bitmap(toBitmap());
    operation(*bitmap);
    return bitmap.release();
}

bool RLC_Index::hasOneReference() const {
    constexpr unsigned kMaxBytesOfOne = 6;
    // Rules out longer lists without decoding anything.
    if (notSize_ || list_.rle || list_.length > kMaxBytesOfOne) {
        return false;
    }
    iter reader(list_);
    Run first;
    return reader.next(first) && reader.atEnd();
}

RefListCursor::Impl* RLC_Index::getCount(std::uint64_t* count) {
    if (hasOneReference()) {
        *count = 1;
        return this;
    }
    return asBitmap([&](RLC_Bitmap& bitmap) { bitmap.getCount(count); });
}

RefListCursor::Impl* RLC_Index::move(bool* moved, std::int64_t n, bool relative) {
    // A single step forward is the one move that the list can make itself.
    if (n == 1 && relative) {
        cursor_.skip(1);
        *moved = !atEnd();
        return this;
    }
    return asBitmap([&](RLC_Bitmap& bitmap) { bitmap.move(moved, n, relative); });
}

const std::uint64_t* RLC_Index::get(unsigned* n) const {
    *n = 1;
    return get();
}

// A second call takes the first one back, whatever its `n`, unless keepNot has fixed the
// complement; then a bitmap does the work.
RefListCursor::Impl* RLC_Index::opNot(std::uint64_t n) {
    if (keepsNot_) {
        return asBitmap([&](RLC_Bitmap& bitmap) { bitmap.opNot(n); });
    }
    const auto notSize = notSize_ ? std::nullopt : std::optional(n);
    cursor_ = Walk(list_, notSize);
    notSize_ = notSize;
    // What forEach and hasRef have gathered describes the old set and must go.
    visit_.reset();
    decoded_.reset();
    restartCost_ = 0;
    return this;
}

// Pages that `t` lacks cannot affect the result in either case, so `stored` need not hold them.
// For a complement, `t` is first cut to the references below `*notSize_`, then loses the stored
// ones.
void RLC_Index::op_and(RLC_Bitmap* t) {
    Store stored(list_.maxRef);
    Store::filler target(stored, &t->store());
    iter(list_).fill(target, t->getLimit());
    t->change([&](auto& store) {
        if (notSize_) {
            Store universe(*notSize_);
            universe.setRange(0, *notSize_);
            store->intersect(universe);
            store->subtract(stored);
        } else {
            store->intersect(stored);
        }
    });
}

RefListCursor::Impl* RLC_Index::op_or(RLC_Index* a) {
    return a->asBitmap([&](RLC_Bitmap& result) { op_or(&result); });
}

void RLC_Index::op_or(RLC_Bitmap* t) {
    if (notSize_) {
        inv_iter gaps(list_, *notSize_);
        t->setRuns(gaps);
        return;
    }
    t->change([&](auto& store) {
        Store::filler target(*store);
        iter(list_).fill(target);
    });
}

void RLC_Index::noteRestart(const Walk& walk) const {
    restartCost_ += kSetUpCost + walk.runsPassed;
}

// Compares the cost of past restarts with that of one full decoding. For length 1000 and a
// `maxRef` of 655360, ten pages, the limit is 1000 + 256 * 10 = 3560; walks over 100 runs cost 356
// each, so the eleventh exceeds it.
RLC_Bitmap* RLC_Index::decoded() const {
    if (!decoded_ &&
        restartCost_ > list_.length + kSetUpCost * std::min(list_.length, list_.maxRef / Store::PAGE_BITS)) {
        decoded_.reset(const_cast<RLC_Index*>(this)->toBitmap());
    }
    return decoded_.get();
}

RefListCursor::Impl* RLC_Index::hasRef(bool* found, std::uint64_t ref, std::uint64_t* pos) const {
    if (pos) {
        *pos = 0;
    }
    if (const RLC_Bitmap* bitmap = decoded()) {
        bitmap->hasRef(found, ref, pos);
        return const_cast<RLC_Index*>(this);
    }
    // Runs can only be read forwards, so each test starts over and its cost is noted.
    Walk walk(list_, notSize_);
    while (!walk.atEnd() && walk.run.end() <= ref) {
        walk.skipRun();
    }
    noteRestart(walk);
    *found = !walk.atEnd() && walk.run.start <= ref;
    if (*found && pos) {
        *pos = walk.position + (ref - walk.run.start);
    }
    return const_cast<RLC_Index*>(this);
}

RefListCursor::Impl* RLC_Index::addRef(std::uint64_t ref) {
    return asBitmap([&](RLC_Bitmap& bitmap) { bitmap.addRef(ref); });
}

RefListCursor::Impl* RLC_Index::removeRef(std::uint64_t ref) {
    return asBitmap([&](RLC_Bitmap& bitmap) { bitmap.removeRef(ref); });
}

// `from` is a position in the list, not a reference. Going back before the kept walk's position
// means starting over.
bool RLC_Index::forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) {
    if (visit_ && from < visit_->position) {
        noteRestart(*visit_);
        visit_.reset();
    }
    if (!visit_) {
        if (RLC_Bitmap* bitmap = decoded()) {
            return bitmap->forEach(f, from, count);
        }
        visit_.emplace(list_, notSize_);
    }
    Walk& walk = *visit_;
    // Cannot wrap: a walk that stood beyond `from` was dropped above, and a new one stands at 0.
    walk.skip(from - walk.position);
    for (std::uint64_t left = count ? count : kNoRef; !walk.atEnd(); walk.skipRun()) {
        const Run run{walk.run.start, std::min(walk.run.length, left)};
        for (std::uint64_t next = run.start; next < run.end(); ++next) {
            if (const std::uint64_t ref = next; !f->onRef(&ref, 1)) {
                return false;
            }
        }
        left -= run.length;
        // Leaves the walk on the run it stopped in. After 30 references of {10, 100}, a call from
        // position 30 skips within that run to 40.
        if (left == 0) {
            break;
        }
    }
    return true;
}

}  // namespace Ombix
