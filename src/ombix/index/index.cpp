/*
 * Puts handles that tolerate a missing implementation over the index proper. An Index shares two
 * implementations: load_, which is what gets written, and read_, which answers queries. Text and
 * raw bytes are turned into a key by the collator and handed to the overload of begin() or
 * beginAdd() that takes a key, and the result is wrapped in an Iter. The forEach functions drive a
 * visitor through one of the two walk() functions and stop as soon as it answers false.
 */
#include "ombix/index/index.h"

#include <limits>

#include "ombix/index/collator/collator_factory.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

// Passes the references that a list cursor delivers on to the visitor of the index, whose
// interface is a different type.
class doForEachRef final : public RefListCursor::forEachRef {
public:
    explicit doForEachRef(Index::forEachAct* act) : act_(act) {}

    bool onRef(const std::uint64_t* refs, unsigned n) override { return act_->onRef(refs, n); }

private:
    Index::forEachAct* act_;
};

using Visit = bool (*)(const Index::Iter& term, Index::forEachAct* act);

bool visitTerm(const Index::Iter& term, Index::forEachAct* act) {
    return act->onTerm(term.getKey(), 0);
}

bool visitTermAndRefs(const Index::Iter& term, Index::forEachAct* act) {
    doForEachRef adapter(act);
    // The term is announced before its references, and a visitor that refuses it gets none of
    // them. False from either part ends the walk.
    return visitTerm(term, act) && term.getRefList().forEach(&adapter);
}

// `from` is the caller's own iterator. After a refusal it still stands at the refused term, and
// otherwise it ends at `to` or at the end. Only equality stops the walk, so a `to` that lies
// before `from` lets it run to the end of the index.
bool walk(Index::Iter& from, const Index::Iter& to, Visit visit, Index::forEachAct* act) {
    for (; !!from && from.diff(to) != 0; from.move(1)) {
        if (!visit(from, act)) {
            return false;
        }
    }
    return true;
}

bool walk(Index::Iter term, std::uint64_t from, std::uint64_t count, Visit visit, Index::forEachAct* act) {
    // A start above the signed maximum would turn negative in the cast, so it is refused first. A
    // start that does not exist answers false, just like a visitor's refusal, whereas running out
    // of terms before `count` is used up answers true.
    if (from > std::numeric_limits<std::int64_t>::max() || !term.move(static_cast<std::int64_t>(from))) {
        return false;
    }
    for (; !!term && count > 0; --count, term.move(1)) {
        if (!visit(term, act)) {
            return false;
        }
    }
    return true;
}

/// Calls `use` with the key of `value`, which lives as long as the call. No value gives no iterator.
template <class Use>
Index::Iter::Impl* withKey(const internalCollator::mKey& value, Use use) {
    // The empty text is a value, the lowest there is.
    if (value.size == 0 && value.collator->getFixedSize() != 0) {
        return nullptr;
    }
    // A long key may keep its bytes in this pool, which is gone on return, so `use` must not leave
    // the key in the iterator it creates without copying them.
    BytePool pool;
    return use(value.collator->makeKey(value.bytes, value.size, &pool));
}

// Clears `*exact` before anything else, because neither a missing side nor a value without a key
// would set it.
template <class Value>
Index::Iter findOrEnd(const Index::Impl* side, const Value& value, bool* exact) {
    if (exact) {
        *exact = false;
    }
    if (!side) {
        return {};
    }
    Index::Iter::Impl* found = side->begin(value, exact);
    // Null means that the value has no key. The end is returned instead of an empty handle because
    // diff() can measure from it, while an empty handle gives 0.
    return found ? found : side->end();
}

}  // namespace

Index::forEachAct::~forEachAct() = default;

// Going on is the default, so a visitor interested only in terms need not override this.
bool Index::forEachAct::onRef(const std::uint64_t* /*refs*/, unsigned /*n*/) {
    return true;
}

Index::writeStatus::~writeStatus() = default;

Index::Iter::Iter(Impl* impl) : impl_(impl) {}

Index::Iter::Impl* Index::Iter::impl() {
    return impl_.data();
}

const Index::Iter::Impl* Index::Iter::constImpl() const {
    return impl_.constData();
}

// True both for an empty handle and for an iterator at the end, so a loop can test for either at
// once.
bool Index::Iter::operator!() const {
    return !impl_ || constImpl()->isEnd();
}

Key Index::Iter::getKey() const {
    return !*this ? Key() : constImpl()->getKey();
}

String Index::Iter::getStr() const {
    return !*this ? String() : constImpl()->getStr();
}

// Unlike getKey(), this checks only for an implementation, so an iterator at the end is passed on
// and Impl has to answer for it.
RefListCursor Index::Iter::getRefList() const {
    return !impl_ ? RefListCursor() : constImpl()->getRefList();
}

RefListCursor Index::Iter::getRefList(const Iter& to) const {
    return !impl_ || !to.impl_ ? RefListCursor() : constImpl()->getRefList(*to.constImpl());
}

bool Index::Iter::move(std::int64_t n) {
    return !!impl_ && impl()->move(n);
}

// 0 means the same term or a missing implementation on either side. walk() stops in both cases.
std::int64_t Index::Iter::diff(const Iter& other) const {
    return !impl_ || !other.impl_ ? 0 : constImpl()->diff(*other.constImpl());
}

Index::Iter::Impl::~Impl() = default;

// The default ignores the bitmap and returns the full range, so callers must not take the result
// as already filtered.
RefListCursor Index::Iter::Impl::getRefListWithin(const Impl& to, const RLC_Bitmap* /*within*/) const {
    return getRefList(to);
}

String Index::Iter::Impl::getStr() const {
    return index_->getCollator()->keyToString(getKey());
}

// The two plain pointers refer to the collator that ownedCollator_ holds, so that member has to be
// initialised before them, which means declared before them.
Index::Impl::Impl(const Configuration& cfg)
    : ownedCollator_(createCollator(cfg)), collator_(ownedCollator_.data()), publicCollator_(collator_) {}

Index::Impl::~Impl() = default;

// Null when the text gives no key, in which case `*exact` is not touched here. findOrEnd() has set
// it beforehand.
Index::Iter::Impl* Index::Impl::begin(String text, bool* exact) const {
    return withKey(collator_->stringToKey(text), [&](const Key& key) { return begin(key, exact); });
}

Index::Iter::Impl* Index::Impl::begin(const Ref<unsigned char>& bytes, bool* exact) const {
    return withKey(collator_->makeMKey(bytes.data, bytes.length), [&](const Key& key) { return begin(key, exact); });
}

Index::Iter::Impl* Index::Impl::beginAdd(String text, bool* added) {
    return withKey(collator_->stringToKey(text), [&](const Key& key) { return beginAdd(key, added); });
}

Index::Iter::Impl* Index::Impl::beginAdd(const Ref<unsigned char>& bytes, bool* added) {
    return withKey(collator_->makeMKey(bytes.data, bytes.length), [&](const Key& key) { return beginAdd(key, added); });
}

Index::Index() = default;
Index::Index(const Configuration& cfg, Impl* load) : Configurable(cfg), load_(load) {}
Index::Index(const Index& other) = default;
Index& Index::operator=(const Index& other) = default;
Index::~Index() = default;

Index::Impl* Index::load_impl() {
    return load_.data();
}

Index::Impl* Index::read_impl() {
    return read_.data();
}

const Index::Impl* Index::load_constImpl() const {
    return load_.constData();
}

const Index::Impl* Index::read_constImpl() const {
    return read_.constData();
}

const Collator* Index::getCollator() const {
    // The read side takes precedence, and the load side's collator serves only while there is no
    // read side.
    const Impl* side = !read_ ? load_constImpl() : read_constImpl();
    return side ? side->getCollator() : nullptr;
}

// Counts the read side alone: terms that exist only in the load side are not included.
std::uint64_t Index::getTermCount() const {
    return !read_ ? 0 : read_constImpl()->getTermCount();
}

Index::Iter Index::begin() const {
    return !read_ ? nullptr : read_constImpl()->begin();
}

Index::Iter Index::end() const {
    return !read_ ? nullptr : read_constImpl()->end();
}

Index::Iter Index::begin(String text, bool* exact) const {
    return findOrEnd(read_constImpl(), text, exact);
}

Index::Iter Index::begin(std::int64_t value, bool* exact) const {
    return findOrEnd(read_constImpl(), value, exact);
}

Index::Iter Index::begin(const Ref<unsigned char>& bytes, bool* exact) const {
    return findOrEnd(read_constImpl(), bytes, exact);
}

// Without a read side, `*added` is left as it was, so the caller should give it a value first.
Index::Iter Index::beginAdd(String text, bool* added) {
    return !read_ ? nullptr : read_impl()->beginAdd(text, added);
}

Index::Iter Index::beginAdd(std::int64_t value, bool* added) {
    return !read_ ? nullptr : read_impl()->beginAdd(value, added);
}

Index::Iter Index::beginAdd(const Ref<unsigned char>& bytes, bool* added) {
    return !read_ ? nullptr : read_impl()->beginAdd(bytes, added);
}

bool Index::forEachTerm(Iter& from, Iter& to, forEachAct* act) const {
    const SharedPointer<Impl> holder = read_;  // the visitor may assign to this handle
    return walk(from, to, visitTerm, act);
}

bool Index::forEachTerm(std::uint64_t from, std::uint64_t count, forEachAct* act) const {
    const SharedPointer<Impl> holder = read_;  // the visitor may assign to this handle
    // Without a read side begin() is an empty handle that cannot move, so the answer is false even
    // for a `count` of 0.
    return walk(begin(), from, count, visitTerm, act);
}

bool Index::forEachRef(Iter& from, Iter& to, forEachAct* act) const {
    const SharedPointer<Impl> holder = read_;
    return walk(from, to, visitTermAndRefs, act);
}

bool Index::forEachRef(std::uint64_t from, std::uint64_t count, forEachAct* act) const {
    const SharedPointer<Impl> holder = read_;
    return walk(begin(), from, count, visitTermAndRefs, act);
}

std::uint64_t Index::write(File* file, writeStatus* status) {
    const SharedPointer<Impl> holder = load_;  // `status` may assign to this handle
    // Without an index in memory, 0 would tell that an index on disk has no terms.
    checkWritten(!load_ ? !read_ : file != nullptr, file);
    return !load_ ? 0 : load_impl()->write(file, status);
}

std::uint64_t Index::write_temp(File* file, writeStatus* status) {
    return !load_ ? 0 : load_impl()->write_temp(file, status);
}

}  // namespace Ombix
