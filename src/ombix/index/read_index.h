#pragma once

#include "ombix/index/dict/dict_reader.h"
#include "ombix/index/index_body.h"
#include "ombix/index/reflist/gap_reader.h"

namespace Ombix {

using TermIter = RDict<OffsetTarg>::Iter;

/// Finds the reference lists of an index body's terms.
class listReader {
public:
    listReader() = default;
    /// `lists` spans all the lists of the body.
    explicit listReader(const StoredList& lists) : lists_(lists) {}

    [[nodiscard]] const File* getFile() const { return lists_.file; }

    /// The list of `term`, which must not be the end.
    [[nodiscard]] StoredList getRefListExtent(const TermIter& term) const;
    [[nodiscard]] RefListCursor getRefList(const TermIter& term) const;
    /// The union from `from` up to, and without, `to`. References that are not in `within`, if given, may be left out.
    [[nodiscard]] RefListCursor getRefList(TermIter from, const TermIter& to, const RLC_Bitmap* within) const;
    /// Copies the bytes of a term's list to the position of `out`.
    bool copyList(File* out, const TermIter& term) const;

private:
    StoredList lists_;
};

/// The side of an index that reads a body from a file.
class ReadIndex final : public Index::Impl {
public:
    class Iter;

    static constexpr unsigned kDictionaryMemoryLimit = 100'000'000;

    /// The key type comes from `cfg`: the file does not know it. A `trailerPos` of `kNoTerms` reads nothing. A
    /// reference at or above `maxRef` is damage; `limit` is that of `StoredList`.
    ReadIndex(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef,
              std::uint64_t limit = kNoRef, unsigned memoryLimit = kDictionaryMemoryLimit);

    [[nodiscard]] std::uint64_t getTermCount() const override { return dict_->getTermCount(); }
    Index::Iter::Impl* begin(const Key& key, bool* exact) const override;
    [[nodiscard]] Index::Iter::Impl* begin() const override;
    [[nodiscard]] Index::Iter::Impl* end() const override;

    /// Would write a sub-range of the index. None is defined, so it writes nothing and answers `kNoTerms`.
    std::uint64_t range(File* out, std::int64_t range, Index::writeStatus* status) const;

    /// See `Index::merge`. Each source must have terms.
    static std::uint64_t merge(File* out, const std::vector<const ReadIndex*>& sources);

private:
    class Merger;

    indexTrailer trailer_;
    std::unique_ptr<RDict<OffsetTarg>> dict_;
    listReader lists_;
};

}  // namespace Ombix
