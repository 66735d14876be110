#pragma once

#include "ombix/index/dict/dict_hash.h"
#include "ombix/index/index_body.h"

namespace Ombix {

/// Marks pools as being filled or written out while it lives, so that a host's callback cannot start to do either.
class PoolUse {
public:
    /// Throws `File_Cant_Write` for `file` if they are in use already. `pools` may be null.
    PoolUse(buildPools* pools, const File* file);
    PoolUse(const PoolUse&) = delete;
    PoolUse& operator=(const PoolUse&) = delete;
    ~PoolUse();

private:
    buildPools* pools_;
};

/// The side of an index that a build fills.
///
/// An ordinary one keeps its terms in a hash table and their lists in pools. A "unique" one, which expects a record
/// per key, streams its pairs to "_uniq%u.tmp" in the current directory and sorts them when it is
/// written. That file stays.
class LoadIndex final : public Index::Impl {
public:
    class Iter;

    /// An index with pools of its own, and no temporary file.
    explicit LoadIndex(const Configuration& cfg);
    /// An index of a build. `pools` must last until it is destroyed or `discard`ed.
    LoadIndex(const Configuration& cfg, buildPools* pools);

    [[nodiscard]] bool isUnique() const { return unique_; }

    /// Notes that a value occurs in `record`, which must not be below any record before it.
    void add(const Ref<unsigned char>& bytes, unsigned record) {
        if (unique_) {
            addPair(bytes, record);
        } else if (RefList_Write* term = terms_.find(bytes); !term->isEmpty()) [[likely]] {
            term->addRef(record, format_.rle, &pools_->nodes, &pools_->pages);
        } else {
            terms_.insert({collator()->makeKey(bytes.data, bytes.length, &pools_->keys), record});
        }
    }

    /// Lets go of everything that lies in the pools. From then on `write` of an ordinary index answers `kNotWritten`.
    void discard();

    [[nodiscard]] std::uint64_t getTermCount() const override { return pairCount_; }
    Index::Iter::Impl* begin(const Key& key, bool* exact) const override;
    [[nodiscard]] Index::Iter::Impl* begin() const override;
    [[nodiscard]] Index::Iter::Impl* end() const override { return nullptr; }
    /// Finds the term, or adds it with the reference 1. Null once the index is written.
    Index::Iter::Impl* beginAdd(const Key& key, bool* added) override;

    std::uint64_t write(File* file, Index::writeStatus* status) override;
    /// Writes the lists, each behind four zero bytes, and their dictionary, and empties the index. Returns the
    /// dictionary's position, or where it began if `status` stopped it.
    std::uint64_t write_temp(File* file, Index::writeStatus* status) override;

private:
    void addPair(const Ref<unsigned char>& bytes, unsigned record);
    Index::Iter::Impl* makeIter(const dictHash::Iter& entry) const;
    bool writeTerms(writeATerm& writer);
    bool writePairs(writeATerm& writer);
    template <class T>
    bool writePairsAs(writeATerm& writer);

    indexTrailer format_;
    bool unique_;
    std::unique_ptr<buildPools> ownPools_;
    buildPools* pools_ = nullptr;  ///< null once discarded
    mutable dictHash terms_;       ///< lookups hand out entries that can be changed
    File pairs_;
    std::uint64_t pairCount_ = 0;
};

}  // namespace Ombix
