/*
 * Keeps a set of references in memory together with a cursor, and combines it with other lists in
 * place. The cursor is a pair, a position and the reference found there, and both must change
 * together. Edits go through `change`, which forgets a pending complement and rewinds. `opAnd` and
 * `opOr` call back into the other list, so that its class picks the algorithm while the result
 * lands here.
 */
#include "ombix/index/reflist/bitmap_list.h"

#include "ombix/base/exception.h"
#include "ombix/index/reflist/bitmap_store.h"
#include "ombix/index/reflist/gap_list.h"

namespace Ombix {

namespace {

void checkStorable(Run run) {
    // Written as a subtraction because the sum of start and length could overflow. A single
    // reference of `kNoRef - 1` passes, while `kNoRef` itself is refused.
    if (run.length > kNoRef - run.start) {
        throw Bounds_Error(static_cast<std::int64_t>(run.start), static_cast<std::int64_t>(kNoRef - run.length));
    }
}

}  // namespace

RLC_Bitmap::RLC_Bitmap(std::uint64_t bound) : store_(new references(bound)) {}

RLC_Bitmap::RLC_Bitmap(const RLC_Bitmap& other) = default;

RLC_Bitmap::~RLC_Bitmap() = default;

void RLC_Bitmap::reset() {
    position_ = 0;
    current_ = store().getFirst();
}

void RLC_Bitmap::keepNot() {
    beforeNot_.reset();
}

std::uint64_t RLC_Bitmap::getLimit() const {
    return store().getLast() + 1;  // the last of an empty list is kNoRef
}

unsigned RLC_Bitmap::getWeight() const {
    // Whole units only: 200,000 references weigh 3, and fewer than 65,536 weigh 0.
    return static_cast<unsigned>(store().getCount() >> 16);
}

void RLC_Bitmap::setRange(std::uint64_t start, unsigned count) {
    checkStorable({start, count});
    change([&](auto& store) { store->setRange(start, count); });
}

SharedImpl* RLC_Bitmap::clone() const {
    return new RLC_Bitmap(*this);
}

RefListCursor::Impl* RLC_Bitmap::getCount(std::uint64_t* count) {
    *count = store().getCount();
    return this;
}

std::uint64_t RLC_Bitmap::refAt(std::uint64_t position) const {
    if (position > position_) {
        return store().forward(position - position_, current_);
    }
    if (position == position_) {
        return current_;
    }
    // From position 100, position 60 is reached by 40 steps back, but position 30 by 31 steps from
    // the start. The extra step is there because `kNoRef` stands before the first reference.
    return position > position_ / 2 ? store().backward(position_ - position, current_)
                                    : store().forward(position + 1, kNoRef);
}

RefListCursor::Impl* RLC_Bitmap::move(bool* moved, std::int64_t n, bool relative) {
    const std::uint64_t origin = relative ? position_ : 0;
    const std::uint64_t distance = magnitudeOf(n);
    const std::uint64_t count = store().getCount();
    *moved = false;
    // Going back past the start rewinds and reports no move. A negative absolute move always ends
    // here, its origin being 0.
    if (n < 0 ? distance > origin : count == 0) {
        reset();
    } else if (n >= 0 && distance >= count - origin) {
        // One above the last reference is where a later step back can start from.
        current_ = store().getLast() + 1;
        position_ = count;
    } else {
        // A negative `n` wraps when cast, and the sum wraps back: 7 and -2 give 5.
        const std::uint64_t target = origin + static_cast<std::uint64_t>(n);
        // `refAt` seeks from the old cursor, so `position_` may change only afterwards.
        current_ = refAt(target);
        position_ = target;
        *moved = true;
    }
    return this;
}

const std::uint64_t* RLC_Bitmap::get(unsigned* n) const {
    *n = 1;
    // The pointer leads to the cursor itself, so the value behind it changes with the next move.
    return &current_;
}

bool RLC_Bitmap::atEnd() const {
    return position_ >= store().getCount();
}

RefListCursor::Impl* RLC_Bitmap::opAnd(Impl* other) {
    other->op_and(this);
    return this;
}

RefListCursor::Impl* RLC_Bitmap::opOr(Impl* other) {
    if (!other->atEnd()) {
        other->op_or(this);
    }
    return this;
}

RefListCursor::Impl* RLC_Bitmap::opNot(std::uint64_t n) {
    if (isNot()) {
        // Undoing ignores `n`. With `n` 5, {1, 3, 9} becomes {0, 2, 4}, and the second call brings
        // back all three, 9 included.
        store_ = std::exchange(beforeNot_, {});
    } else {
        QSharedDataPointer<references> complement(new references(n));
        complement->setRange(0, n);
        complement->subtract(store());
        beforeNot_ = std::exchange(store_, complement);
    }
    reset();
    return this;
}

RefListCursor::Impl* RLC_Bitmap::op_and(RLC_Index* a) {
    // The intersection is made in this bitmap, so the caller must go on with the returned list and
    // not with `a`.
    a->op_and(this);
    return this;
}

void RLC_Bitmap::op_and(RLC_Bitmap* t) {
    // Held apart, because `t` may be this very list.
    const QSharedDataPointer<references> own = store_;
    t->change([&](auto& store) { store->intersect(*own); });
}

RefListCursor::Impl* RLC_Bitmap::op_or(RLC_Index* a) {
    a->op_or(this);
    return this;
}

void RLC_Bitmap::op_or(RLC_Bitmap* t) {
    // The second handle makes the edit detach from the shared bits, so `own` stays unchanged even
    // if `t` is this list.
    const QSharedDataPointer<references> own = store_;
    t->change([&](auto& store) { store->unite(*own); });
}

RefListCursor::Impl* RLC_Bitmap::hasRef(bool* found, std::uint64_t ref, std::uint64_t* pos) const {
    *found = store().hasRef(ref, pos);
    return const_cast<RLC_Bitmap*>(this);
}

RefListCursor::Impl* RLC_Bitmap::addRef(std::uint64_t ref) {
    checkStorable({ref, 1});
    change([&](auto& store) { store->addRef(ref); });
    return this;
}

RefListCursor::Impl* RLC_Bitmap::removeRef(std::uint64_t ref) {
    change([&](auto& store) { store->removeRef(ref); });
    return this;
}

bool RLC_Bitmap::forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) {
    // `from` is a position, not a reference, and `refAt` needs it to exist, hence the test first.
    // A `count` of 0 means all the rest.
    return from >= store().getCount() || store().forEach(f, refAt(from), count ? count : kNoRef);
}

}  // namespace Ombix
