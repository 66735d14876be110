/*
 * Each handle forwards to a shared implementation and stores the pointer that a changing operation
 * returns, since the answer may be another object than the one asked. A null `impl_` stands for
 * the empty set. `impl()` may first clone a list that another handle holds, while `constImpl()`
 * only looks, so the choice between them decides who sees a change. `opAnd` and `opOr` end in
 * `keepNot`, so that an `opNot` after them complements their result.
 */
#include "ombix/index/reflist/ref_list_cursor.h"

#include <algorithm>

#include "ombix/index/reflist/bitmap_list.h"
#include "ombix/index/reflist/gap_list.h"

namespace Ombix {

namespace {

bool isLighter(const RLC_Bitmap* a, const RLC_Bitmap* b) {
    return a->getWeight() < b->getWeight();
}

template <class List>
std::vector<List*> implementationsOf(std::vector<RefListCursor>& lists) {
    std::vector<List*> found;
    for (RefListCursor& list : lists) {
        // `impl()` parts a shared list from its other holders first, so each pointer found belongs
        // to its handle in `lists`, which must stay alive while it is used.
        if (auto* impl = dynamic_cast<List*>(list.impl())) {
            found.push_back(impl);
        }
    }
    return found;
}

}  // namespace

RefListCursor::forEachRef::~forEachRef() = default;

RefListCursor::Impl::~Impl() = default;

RefListCursor::RefListCursor(Impl* impl) : impl_(impl) {}

RefListCursor::Impl* RefListCursor::impl() {
    return impl_.data();
}

const RefListCursor::Impl* RefListCursor::constImpl() const {
    return impl_.constData();
}

std::uint64_t RefListCursor::getCount() const {
    std::uint64_t count = 0;
    if (!!impl_) {
        // Counting changes nothing that another holder could see, so it needs no clone.
        impl_ = const_cast<Impl*>(constImpl())->getCount(&count);
    }
    return count;
}

std::uint64_t RefListCursor::getPosition() const {
    return !impl_ ? 0 : constImpl()->getPosition();
}

bool RefListCursor::move(std::int64_t n, bool relative) {
    bool moved = false;
    if (!!impl_) {
        impl_ = impl()->move(&moved, n, relative);
    }
    return moved;
}

bool RefListCursor::operator!() const {
    return !impl_ || constImpl()->atEnd();
}

const std::uint64_t* RefListCursor::get(unsigned* n) const {
    if (!impl_) {
        *n = 1;
        return &kNoRef;
    }
    return constImpl()->get(n);
}

const std::uint64_t* RefListCursor::get() const {
    return !impl_ ? &kNoRef : constImpl()->get();
}

void RefListCursor::opAnd(RefListCursor* other) {
    impl_ = !impl_ || !other->impl_ ? nullptr : impl()->opAnd(other->impl());
    keepNot();
}

void RefListCursor::opOr(RefListCursor* other) {
    if (!impl_) {
        impl_ = other->impl_;
        rewind();
    } else if (!!other->impl_) {
        impl_ = impl()->opOr(other->impl());
    }
    keepNot();
}

void RefListCursor::keepNot() {
    // Asked through `constImpl()`, so a shared list is cloned only if there is a complement to
    // settle.
    if (!impl_ || !constImpl()->isNot()) {
        return;
    }
    if (auto* stored = dynamic_cast<RLC_Index*>(impl())) {
        stored->keepNot();
    } else if (auto* bitmap = dynamic_cast<RLC_Bitmap*>(impl())) {
        bitmap->keepNot();
    }
}

void RefListCursor::rewind() {
    // Returning here spares a shared list the clone that `impl()` would make, and covers a null
    // handle, whose position is 0.
    if (getPosition() == 0) {
        return;
    }
    if (auto* stored = dynamic_cast<RLC_Index*>(impl())) {
        stored->rewind();
    } else {
        move(0, false);
    }
}

void RefListCursor::opNot(std::uint64_t n) {
    if (!impl_) {
        // The complement of an empty bitmap is everything below the bound: for `n` = 3 that is 0,
        // 1, 2.
        impl_ = new RLC_Bitmap(n);
    }
    impl_ = impl()->opNot(n);
}

RefListCursor RefListCursor::opAnd(std::vector<RefListCursor>* lists) {
    if (lists->size() == 1) {
        RefListCursor only = lists->front();
        only.keepNot();
        only.rewind();
        return only;
    }
    // One empty operand empties the whole intersection. Past this point every list has an
    // implementation, which the code below relies on.
    if (lists->empty() || std::any_of(lists->begin(), lists->end(), [](const auto& list) { return !list.impl_; })) {
        return {};
    }
    const auto onDisk = implementationsOf<RLC_Index>(*lists);
    const auto inMemory = implementationsOf<RLC_Bitmap>(*lists);

    // Of two lists on disk and one bitmap, the two are intersected into the base and the loop adds
    // only the bitmap. With just one on disk, the lightest bitmap is the base, and the loop
    // applies the one on disk to it.
    const bool startsOnDisk = onDisk.size() >= 2;
    RLC_Bitmap* base = nullptr;
    if (startsOnDisk) {
        base = RLC_Index::op_and(onDisk);
    } else if (!inMemory.empty()) {
        base = *std::min_element(inMemory.begin(), inMemory.end(), isLighter);
    } else {
        base = lists->front().impl()->toBitmap();
    }
    RefListCursor result = base->makeCursor();
    for (RefListCursor& list : *lists) {
        // The comparison must use `constImpl()`: `result` now shares the base, so `impl()` could
        // clone it and the base would no longer be recognised.
        const bool isInBase = list.constImpl() == base || (startsOnDisk && dynamic_cast<RLC_Index*>(list.impl()));
        if (!isInBase) {
            base->opAnd(list.impl());
        }
    }
    return result;
}

bool RefListCursor::hasRef(std::uint64_t ref, std::uint64_t* pos) const {
    bool found = false;
    if (!!impl_) {
        constImpl()->hasRef(&found, ref, pos);
    }
    return found;
}

bool RefListCursor::hasRef(std::vector<std::uint64_t>& refs, std::uint64_t* pos) const {
    return !refs.empty() && hasRef(refs.front(), pos);
}

void RefListCursor::addRef(std::uint64_t ref) {
    if (!!impl_) {
        impl_ = impl()->addRef(ref);
    }
}

void RefListCursor::removeRef(std::uint64_t ref) {
    if (!!impl_) {
        impl_ = impl()->removeRef(ref);
    }
}

bool RefListCursor::forEach(forEachRef* f, std::uint64_t from, std::uint64_t count) {
    if (!*this) {
        return false;
    }
    // Taken before `holder` exists, because `impl()` on a list with two holders could return a
    // clone. `holder` also keeps this object alive if the visitor gives the handle another list.
    Impl* visited = impl();
    // With a second holder, a visitor that changes this handle changes a clone and not the list under its feet.
    const RefListCursor holder(visited);
    return visited->forEach(f, from, count);
}

}  // namespace Ombix
