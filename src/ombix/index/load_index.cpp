/*
 * Builds one index in memory or on disk and writes it out. An ordinary index gathers its terms in
 * a hash table whose keys and lists lie in pools, while a unique one appends its pairs to a
 * scratch file and counts them. `write` sorts whichever of the two applies and feeds it to a
 * `writeATerm`; `write_temp` does so for the hash table alone, with a layout of its own. The table
 * depends on the pools, so both are let go together, and `write` holds a `PoolUse` on them until
 * it returns.
 */
#include "ombix/index/load_index.h"

#include <atomic>

#include "ombix/index/collator/key_size.h"
#include "ombix/index/dict/dict_unique.h"
#include "ombix/util/system_file.h"

namespace Ombix {

namespace {

constinit std::atomic<unsigned> uniqFileCounter{0};

/// Passes over the names that cannot be had: another process is writing to them, or they are links.
void openNextUniqFile(File& file) {
    // The counter moves on with each attempt, so a failed one leads to the next name. If the open
    // fails although no such file exists, the name was not the obstacle and the loop ends with an
    // exception instead of running on.
    while (!file.openScratch(QString::asprintf("_uniq%u.tmp", uniqFileCounter++))) {
        if (!SystemFile::exists(file.getName())) {
            throw File_Cant_Open(file.getName(), File::SequentialWriteNew);
        }
    }
}

}  // namespace

PoolUse::PoolUse(buildPools* pools, const File* file) : pools_(pools) {
    // The exchange sets the flag and yields its old value in one step. If it was set already, the
    // throw comes before this object is complete, so its destructor does not run and the earlier
    // holder's mark survives.
    checkWritten(!pools || !std::exchange(pools->isInUse, true), file);
}

PoolUse::~PoolUse() {
    if (pools_) {
        pools_->isInUse = false;
    }
}

/// Shows the keys of the hash table, but not their lists.
class LoadIndex::Iter final : public Index::Iter::Impl {
public:
    Iter(const LoadIndex* index, const dictHash::Iter& entry) : Impl(index), entry_(entry) {}

    [[nodiscard]] SharedImpl* clone() const override { return new Iter(*this); }
    [[nodiscard]] Key getKey() const override { return isEnd() ? Key() : entry_.get()->getKey(); }
    [[nodiscard]] RefListCursor getRefList(const Impl& /*to*/) const override { return {}; }
    [[nodiscard]] RefListCursor getRefList() const override { return {}; }
    [[nodiscard]] bool isEnd() const override { return entry_.isEnd(); }
    bool move(std::int64_t n) override { return entry_.move(n); }
    [[nodiscard]] std::int64_t diff(const Impl& other) const override {
        const auto* same = dynamic_cast<const Iter*>(&other);
        return same ? entry_.diff(same->entry_) : 0;
    }

private:
    dictHash::Iter entry_;
};

Index::Index(const Configuration& cfg) : Configurable(cfg), load_(new LoadIndex(cfg)) {}

LoadIndex::LoadIndex(const Configuration& cfg) : LoadIndex(cfg, nullptr) {}

// `pools_` is initialised from `ownPools_`, which must therefore stay declared before it.
LoadIndex::LoadIndex(const Configuration& cfg, buildPools* pools)
    : Impl(cfg),
      format_{.rle = cfg.getValueBool("rle"), .counts = cfg.getValueBool("counts") || cfg.getValueBool("hascounts")},
      unique_(cfg.getValueBool("unique")),
      ownPools_(pools ? nullptr : std::make_unique<buildPools>()),
      pools_(pools ? pools : ownPools_.get()),
      terms_(collator()) {
    if (unique_ && pools) {
        openNextUniqFile(pairs_);
    }
}

void LoadIndex::addPair(const Ref<unsigned char>& bytes, unsigned record) {
    if (collator()->getFixedSize() != 0) {
        // The file form would cut a value that is too long; making its key refuses it.
        collator()->makeKey(bytes.data, bytes.length, nullptr);
    }
    writeUniquePair(&pairs_, collator(), bytes, record);
    // `writePairsAs` hands this count to `dictUnique` along with the file, so it has to rise once
    // for each pair written.
    ++pairCount_;
}

void LoadIndex::discard() {
    // The entries refer to memory in the pools, so they go before the pointer does. With the
    // pointer null, `beginAdd` adds nothing more.
    terms_.clear();
    pools_ = nullptr;
}

Index::Iter::Impl* LoadIndex::makeIter(const dictHash::Iter& entry) const {
    return entry.isEnd() ? nullptr : new Iter(this, entry);
}

Index::Iter::Impl* LoadIndex::begin(const Key& key, bool* /*exact*/) const {
    return makeIter(terms_.find(key));
}

Index::Iter::Impl* LoadIndex::begin() const {
    return makeIter(terms_.begin());
}

Index::Iter::Impl* LoadIndex::beginAdd(const Key& key, bool* added) {
    const dictHash::Iter slot = terms_.find(key);
    // A lookup can yield an entry with an empty list, which marks a key that has no term yet.
    const bool isNew = pools_ && !slot.isEnd() && slot.get()->isEmpty();
    if (added) {
        *added = isNew;
    }
    return makeIter(isNew ? terms_.findOrInsert({collator()->copyKey(key, &pools_->keys), 1}) : slot);
}

std::uint64_t LoadIndex::write(File* file, Index::writeStatus* status) {
    const PoolUse use(pools_, file);
    writeATerm writer(file, collator(), format_, status);
    const bool isComplete = unique_ ? writePairs(writer) : pools_ && writeTerms(writer);
    // A writer that was stopped halfway is not finished, so the caller gets `kNotWritten` and no
    // position.
    return isComplete ? writer.finish() : kNotWritten;
}

bool LoadIndex::writeTerms(writeATerm& writer) {
    terms_.sort();
    for (dictHash::Iter term = terms_.begin(); !term.isEnd(); term.next()) {
        if (!writer.doThis(*term.get())) {
            return false;
        }
    }
    return true;
}

bool LoadIndex::writePairs(writeATerm& writer) {
    std::fputs("read...", stdout);
    const Configuration& cfg = collator()->getConfig();
    const String type = cfg.getValue("type");
    // The width picks the integer type: "unsigned" with a fixed size of 4 is sorted as `unsigned`,
    // with 8 as `std::uint64_t`. Strings are dealt with before the width matters.
    const bool isNarrow = collator()->getFixedSize() == 4;
    if (type == "string") {
        return writePairsAs<Key>(writer);
    }
    if (type == "unsigned") {
        return isNarrow ? writePairsAs<unsigned>(writer) : writePairsAs<std::uint64_t>(writer);
    }
    if (type == "signed") {
        return isNarrow ? writePairsAs<int>(writer) : writePairsAs<std::int64_t>(writer);
    }
    throw XML_Bad_Value("size", String().setNum(keySizeOf(cfg)), cfg.toString());
}

template <class T>
bool LoadIndex::writePairsAs(writeATerm& writer) {
    // A pair that was written in part would shift all the later ones.
    checkWritten(pairs_.drain() && !pairs_.hasLostBytes(), &pairs_);
    dictUnique<T> dict(&pairs_, collator(), pairCount_);
    std::fputs("sort", stdout);
    dict.sort();
    if (!dict.write(writer)) {
        return false;
    }
    std::fputs("\n", stdout);
    return true;
}

std::uint64_t LoadIndex::write_temp(File* file, Index::writeStatus* status) {
    const std::uint64_t base = file->getPos();
    writeATerm writer(file, collator(), format_, nullptr);
    terms_.sort();
    std::uint64_t number = 0;
    for (dictHash::Iter term = terms_.begin(); !term.isEnd(); term.next()) {
        // If the file stood at 100, this first word fills bytes 100 to 103 and the first list
        // follows it.
        checkWritten(file->write(std::uint32_t{0}), file);
        writer.doThis(*term.get());
        if (status && !status->onProgress(number++, collator()->keyToString(term.get()->getKey()), 0)) {
            // The terms stay in the table on this path; only a complete run clears them.
            return base;
        }
    }
    const std::uint64_t dictPos = writer.finishDictionary();
    terms_.clear();
    return dictPos;
}

}  // namespace Ombix
