#include <algorithm>
#include <limits>
#include <queue>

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
    const auto isLater = [](const ListHead* a, const ListHead* b) { return a->run.start > b->run.start; };
    std::priority_queue<ListHead*, std::vector<ListHead*>, decltype(isLater)> waiting;
    for (ListHead& head : heads) {
        waiting.push(&head);
    }
    for (std::uint64_t next = 0; !waiting.empty();) {
        ListHead* lowest = waiting.top();
        waiting.pop();
        // Lists often cover separate stretches of the records, so each goes on for as long as it is the lowest.
        const std::uint64_t limit = waiting.empty() ? kNoRef : waiting.top()->run.start;
        bool goesOn = true;
        for (Run& run = lowest->run; goesOn && run.start <= limit; goesOn = lowest->reader.next(run)) {
            if (run.end() - 1 > kMaxRef) {
                throw Bounds_Error(static_cast<std::int64_t>(run.end() - 1), kMaxRef);
            }
            for (next = std::max(next, run.start); next < run.end(); ++next) {
                add(static_cast<unsigned>(next));
            }
        }
        if (goesOn) {
            waiting.push(lowest);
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
          writer_(out, collator_, format_, nullptr),
          waiting_(IsLater{collator_}) {
        for (const ReadIndex* index : indexes) {
            waiting_.push({index, index->dict_->begin()});
        }
    }

    std::uint64_t run() {
        while (findLowestKey()) {
            if (!writeTerm()) {
                return kNoTerms;
            }
            for (Source& source : holders_) {
                if (source.term.move(1)) {
                    waiting_.push(source);
                }
            }
        }
        return writer_.finish();
    }

private:
    struct Source {
        const ReadIndex* index;
        TermIter term;
    };

    struct IsLater {
        bool operator()(const Source& a, const Source& b) const {
            return collator->lt(b.term.getKey(), a.term.getKey());
        }

        const internalCollator* collator;
    };

    /// Takes out the sources that stand on the lowest key. False when all are at their end.
    bool findLowestKey() {
        holders_.clear();
        while (!waiting_.empty() && (holders_.empty() || collator_->eq(waiting_.top().term.getKey(), currentKey()))) {
            holders_.push_back(waiting_.top());
            waiting_.pop();
        }
        return !holders_.empty();
    }

    /// Asked for anew each time: finding a list may turn the dictionary's page under a key's bytes.
    [[nodiscard]] Key currentKey() const { return holders_.front().term.getKey(); }

    bool writeTerm() {
        const auto& [index, term] = holders_.front();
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
        for (const Source& source : holders_) {
            heads.emplace_back(source.index->lists_.getRefListExtent(source.term));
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
    std::priority_queue<Source, std::vector<Source>, IsLater> waiting_;
    std::vector<Source> holders_;
    ListNodePool nodes_;
    ListPagePool pages_;
};

std::uint64_t ReadIndex::merge(File* out, const std::vector<const ReadIndex*>& sources) {
    // Reading and writing through one `File` would share one position, and overwrite the source.
    const auto isUnfit = [&](const ReadIndex* source) {
        return source->lists_.getFile() == out || !source->collator()->hasSameKeyType(*sources.front()->collator());
    };
    if (!out || sources.empty() || std::any_of(sources.begin(), sources.end(), isUnfit)) {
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
