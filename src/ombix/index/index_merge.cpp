#include <algorithm>
#include <limits>

#include "ombix/index/read_index.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

/// A stored list and the run that it is at.
struct ListHead {
    explicit ListHead(const StoredList& list) : reader(list) { checkSound(reader.next(run), list.file); }

    GapReader reader;
    Run run;
};

/// Calls `add` for each reference of the union of the lists, in ascending order.
template <class Add>
void forEachInUnion(std::vector<ListHead> heads, Add add) {
    constexpr std::uint64_t kMaxRef = std::numeric_limits<unsigned>::max();
    for (std::uint64_t next = 0; !heads.empty();) {
        const auto lowest = std::min_element(heads.begin(), heads.end(),
                                             [](const auto& a, const auto& b) { return a.run.start < b.run.start; });
        const Run run = lowest->run;
        if (run.end() - 1 > kMaxRef) {
            throw Bounds_Error(static_cast<std::int64_t>(run.end() - 1), kMaxRef);
        }
        for (next = std::max(next, run.start); next < run.end(); ++next) {
            add(static_cast<unsigned>(next));
        }
        if (!lowest->reader.next(lowest->run)) {
            heads.erase(lowest);
        }
    }
}

}  // namespace

/// Walks the terms of several indexes in step and writes one body in the format of the first.
class ReadIndex::Merger {
public:
    Merger(File* out, const std::vector<const ReadIndex*>& indexes)
        : out_(out),
          collator_(indexes.front()->collator()),
          format_(indexes.front()->trailer_),
          writer_(out, collator_, format_, nullptr) {
        for (const ReadIndex* index : indexes) {
            sources_.push_back({index, index->dict_->begin()});
        }
    }

    std::uint64_t run() {
        while (findLowestKey()) {
            if (!writeTerm()) {
                return kNoTerms;
            }
            for (Source* source : holders_) {
                source->term.move(1);
            }
        }
        return writer_.finish();
    }

private:
    struct Source {
        const ReadIndex* index;
        TermIter term;
    };

    /// Collects the sources that stand on the lowest key. False when all are at their end.
    bool findLowestKey() {
        holders_.clear();
        for (Source& source : sources_) {
            if (source.term.isEnd()) {
                continue;
            }
            const int order = holders_.empty() ? 0 : collator_->compare(source.term.getKey(), currentKey());
            if (order < 0) {
                holders_.clear();
            }
            if (order <= 0) {
                holders_.push_back(&source);
            }
        }
        return !holders_.empty();
    }

    /// Asked for anew each time: finding a list may turn the dictionary's page under a key's bytes.
    [[nodiscard]] Key currentKey() const { return holders_.front()->term.getKey(); }

    bool writeTerm() {
        const auto& [index, term] = *holders_.front();
        const indexTrailer& stored = index->trailer_;
        if (holders_.size() > 1 || stored.rle != format_.rle || (format_.counts && !stored.counts)) {
            return recodeTerm();
        }
        const std::uint64_t count = format_.counts ? term.getTarg(kCountTarget).get() : 0;
        return index->lists_.copyList(out_, term) && writer_.enterTerm(currentKey(), count);
    }

    bool recodeTerm() {
        std::vector<ListHead> heads;
        heads.reserve(holders_.size());
        for (const Source* source : holders_) {
            heads.emplace_back(source->index->lists_.getRefListExtent(source->term));
        }
        nodes_.rewind();
        pages_.rewind();
        RefList_Write united;
        forEachInUnion(std::move(heads), [&](unsigned ref) {
            if (united.isEmpty()) {
                united = {currentKey(), ref};
            } else {
                united.addRef(ref, format_.rle, &nodes_, &pages_);
            }
        });
        return writer_.doThis(united);
    }

    File* out_;
    const internalCollator* collator_;
    indexTrailer format_;
    writeATerm writer_;
    std::vector<Source> sources_;
    std::vector<Source*> holders_;
    ListNodePool nodes_;
    ListPagePool pages_;
};

std::uint64_t ReadIndex::merge(File* out, const std::vector<const ReadIndex*>& sources) {
    // Reading and writing through one `File` would share one position, and overwrite the source.
    const auto isUnfit = [&](const ReadIndex* source) {
        return source->lists_.getFile() == out || !source->collator()->hasSameKeyType(*sources.front()->collator());
    };
    if (sources.empty() || std::any_of(sources.begin(), sources.end(), isUnfit)) {
        return kNoTerms;
    }
    return Merger(out, sources).run();
}

std::uint64_t Index::merge(File* out, std::vector<Index>& sources) {
    std::vector<const ReadIndex*> withTerms;
    for (const Index& source : sources) {
        if (source.getTermCount() > 0) {
            withTerms.push_back(static_cast<const ReadIndex*>(source.read_constImpl()));
        }
    }
    return ReadIndex::merge(out, withTerms);
}

}  // namespace Ombix
