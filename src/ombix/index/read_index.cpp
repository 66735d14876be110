/*
 * Finds terms in a stored index body and turns them into reference lists. A `ReadIndex` reads the
 * trailer, opens the dictionary that the trailer points to, and gives a `listReader` the span of
 * bytes between the body's base and the dictionary. Its iterators walk the dictionary and ask that
 * reader for a list only when one is wanted. Since they reach the reader through the index, they
 * must not outlive it.
 */
#include "ombix/index/read_index.h"

#include "ombix/index/reflist/gap_list.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

StoredList listReader::getRefListExtent(const TermIter& term) const {
    TermIter before = term;
    // Lists lie back to back in term order and the dictionary holds only where each one ends, so a
    // list starts at the end of the one before, or at 0 for the first term. With ends 10 and 25,
    // the second list starts at 10 and is 15 bytes long.
    const std::uint64_t start = before.move(-1) ? before.getTarg(kListEndTarget).get() : 0;
    const std::uint64_t end = term.getTarg(kListEndTarget).get();
    // An empty list counts as damage too, because a term has at least one reference. The test also
    // keeps the subtraction below from wrapping.
    checkSound(start < end && end <= lists_.length, lists_.file);

    StoredList list = lists_;
    // Both ends are relative to the span, so the start is added to the span's own. The other
    // settings come along with the copy.
    list.start += start;
    list.length = end - start;
    return list;
}

RefListCursor listReader::getRefList(const TermIter& term) const {
    return term.isEnd() ? nullptr : new RLC_Index(getRefListExtent(term));
}

RefListCursor listReader::getRefList(TermIter from, const TermIter& to, const RLC_Bitmap* within) const {
    const auto nextList = [&](StoredList& list) {
        // `from` is this call's own copy and moves on with each list. If it starts at or behind
        // `to`, the union is empty.
        if (from.isEnd() || from.diff(to) >= 0) {
            return false;
        }
        list = getRefListExtent(from);
        from.move(1);
        return true;
    };
    return RLC_Index::range(nextList, within);
}

bool listReader::copyList(File* out, const TermIter& term) const {
    const StoredList list = getRefListExtent(term);
    // This moves the position of the file that the lists are read from.
    return list.file->seek(list.start) && list.file->copy(out, list.length);
}

class ReadIndex::Iter final : public Index::Iter::Impl {
public:
    Iter(const ReadIndex* index, const TermIter& term) : Impl(index), term_(term) {}

    [[nodiscard]] SharedImpl* clone() const override { return new Iter(*this); }
    [[nodiscard]] Key getKey() const override { return isEnd() ? Key() : term_.getKey(); }
    [[nodiscard]] RefListCursor getRefList() const override { return lists().getRefList(term_); }
    [[nodiscard]] RefListCursor getRefList(const Impl& to) const override { return getRefListWithin(to, nullptr); }
    [[nodiscard]] RefListCursor getRefListWithin(const Impl& to, const RLC_Bitmap* within) const override {
        return lists().getRefList(term_, termOf(to), within);
    }
    [[nodiscard]] bool isEnd() const override { return term_.isEnd(); }
    bool move(std::int64_t n) override { return term_.move(n); }
    [[nodiscard]] std::int64_t diff(const Impl& other) const override { return term_.diff(termOf(other)); }

private:
    [[nodiscard]] const listReader& lists() const { return static_cast<const ReadIndex*>(getIndex())->lists_; }

    /// An iterator of another class is taken to stand where this one does.
    [[nodiscard]] const TermIter& termOf(const Impl& other) const {
        const auto* same = dynamic_cast<const Iter*>(&other);
        // As a result `diff` gives 0 and a range up to a foreign iterator is empty.
        return same ? same->term_ : term_;
    }

    TermIter term_;
};

Index::Index(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef)
    : Index(cfg, file, trailerPos, maxRef, kNoRef) {}

Index::Index(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef, std::uint64_t limit)
    : Configurable(cfg), read_(new ReadIndex(cfg, file, trailerPos, maxRef, limit)) {}

ReadIndex::ReadIndex(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef,
                     std::uint64_t limit, unsigned memoryLimit)
    : Impl(cfg) {
    if (trailerPos != kNoTerms) {
        if (!file) {
            throw File_Cant_Read(file);
        }
        trailer_.readIndexTrailer(file, trailerPos);
    }
    // The dictionary object exists even when there are no terms, since `getTermCount` and the
    // `begin` methods use it unconditionally.
    dict_ = std::make_unique<RDict<OffsetTarg>>(file, trailer_.dictPos, collator(), memoryLimit);
    if (trailerPos != kNoTerms) {
        dict_->open(trailer_.targetsIncrease());
        // This must hold before the subtraction, which is unsigned. With a base of 1000 and a
        // dictionary at 5000, the lists span 4000 bytes.
        checkSound(trailer_.base <= dict_->getStart(), file);
        lists_ = listReader({file, trailer_.base, dict_->getStart() - trailer_.base, trailer_.rle, maxRef, limit});
    }
}

Index::Iter::Impl* ReadIndex::begin(const Key& key, bool* exact) const {
    return new Iter(this, dict_->find(key, exact));
}

Index::Iter::Impl* ReadIndex::begin() const {
    return new Iter(this, dict_->begin());
}

Index::Iter::Impl* ReadIndex::end() const {
    return new Iter(this, dict_->end());
}

std::uint64_t ReadIndex::range(File* /*out*/, std::int64_t /*range*/, Index::writeStatus* /*status*/) const {
    return kNoTerms;
}

}  // namespace Ombix
