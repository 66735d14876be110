#pragma once

#include <deque>
#include <map>

#include "ombix/index/index_list.h"
#include "ombix/index/list_files.h"
#include "ombix/index/load_index.h"

namespace Ombix {

/// What stands behind an `IndexList`. Building is in list_build.cpp; writing, merging and ranges are in list_write.cpp.
class indexListImpl {
public:
    using indexDesc = Ombix::indexDesc;

    indexListImpl() = default;
    /// Opened for reading, it replaces `*config` by the stored configuration.
    indexListImpl(Configuration* config, bool writable);
    indexListImpl(const indexListImpl&) = delete;
    indexListImpl& operator=(const indexListImpl&) = delete;
    ~indexListImpl();

    [[nodiscard]] unsigned getCount() const;
    [[nodiscard]] Configuration getIndexConfig(unsigned n) const;
    // Null for an index that was not written, and for an unknown tag. A list that was not opened for reading has no
    // index to give, not even one that a build holds in memory, so these throw `IndexList::cantOpen`.
    Index* openIndex(unsigned n, const Configuration& cfg);
    Index* openIndex(const String& tag, unsigned* n, const Configuration& cfg);
    /// An empty index that a host may assign to, emptied whenever it is handed out. An index has one, whether it is
    /// asked for by number or by tag, and each unknown tag has one of its own.
    Index& standInFor(unsigned n) { return numberedStandIns_[n] = Index(); }
    Index& standInFor(const String& tag);

    void build(TableCursor& table, IndexList::buildStatus* status);
    bool build(SCursor& cursor, IndexList::buildStatus* status);

    void write(const Configuration& config, Index::writeStatus* status);
    static bool merge(const Configuration& target, const std::vector<indexListImpl*>& sources);
    bool range(const Configuration& cfg, Index::writeStatus* status);

private:
    class set_index_config;
    class buildIndexList;

    enum class State {
        Unusable,  ///< not open, being written, or spoilt by a failed write
        Readable,
        Writable,
        Written,
    };

    void findIndexes(const Configuration& config);
    void checkReadable() const;
    /// Throws `Bounds_Error` beyond the last.
    [[nodiscard]] const indexDesc& descriptor(unsigned n) const;
    /// Every reference that a build puts into a list lies below its record count. Reading allows one more, since a list
    /// may also count up to its last record and not beyond it; only a search's check of a window trusts the count.
    [[nodiscard]] std::uint64_t maxRef() const { return recordCount_ + 1; }

    void startBuild();
    /// The in-memory side of index `n`, made on first use; null if its configuration names no key type.
    LoadIndex* loadIndex(unsigned n);
    void releasePools();

    // On the list that a merge makes. The first touches no file.
    [[nodiscard]] bool canMerge(unsigned n, const std::vector<indexListImpl*>& sources) const;
    /// Whether a copy of index `n` reads back under `element`: if the index was written, with or without terms,
    /// `element` names the key type that this list's configuration gives it.
    [[nodiscard]] bool canBeReadAs(unsigned n, const Configuration& element) const;
    /// Appends the union of the sources' index `n`.
    bool mergeIndex(unsigned n, const std::vector<indexListImpl*>& sources);

    const Configuration* config_ = nullptr;  ///< the owner's
    ListFiles files_;
    State state_ = State::Unusable;
    std::uint64_t recordCount_ = 0;
    std::vector<indexDesc> descriptors_;

    // The "index" elements inside the list's configuration. They may be nested, so none is copied until it is needed.
    std::vector<QDomElement> elements_;
    std::map<unsigned, Configuration> replacements_;  ///< what a host gave to `openIndex` instead
    std::map<String, unsigned> tags_;
    std::deque<Index> indexes_;  ///< growing leaves the references that were handed out valid
    std::map<unsigned, Index> numberedStandIns_;
    std::map<String, Index> unknownTagStandIns_;

    buildPools pools_;
    std::vector<SharedPointer<LoadIndex>> built_;
};

}  // namespace Ombix
