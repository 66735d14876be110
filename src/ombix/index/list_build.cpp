#include "ombix/index/column_feed.h"
#include "ombix/index/index_list_impl.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

unsigned recordNumber(std::uint64_t record) {
    if (record >= kMaxRecordCount) [[unlikely]] {
        throw Bounds_Error(static_cast<std::int64_t>(record), kMaxRecordCount - 1);
    }
    return static_cast<unsigned>(record);
}

/// Reports to a caller's `buildStatus`, if there is one: at the start, and then once in each interval.
class Progress {
public:
    explicit Progress(IndexList::buildStatus* status) : status_(status) {
        if (status) {
            status->onProgress(0, 0, 0);
            countdown_ = status->interval;
        }
    }

    /// Counts one step. False if the caller wants the build stopped.
    bool step(std::uint64_t record, std::uint64_t occurrences, std::uint64_t poolItems) {
        if (countdown_ == 0 || --countdown_ > 0) {
            return true;
        }
        const bool goesOn = status_->onProgress(record, occurrences, poolItems);
        countdown_ = status_->interval;
        return goesOn;
    }

private:
    IndexList::buildStatus* status_;
    unsigned countdown_ = 0;
};

/// Feeds each element's content to the index in its kind's word.
class indexATerm final : public SCursor::nodeDoThis {
public:
    indexATerm(std::uint64_t* recordCount, IndexList::buildStatus* status)
        : recordCount_(recordCount), progress_(status) {}

    [[nodiscard]] bool wasCalled() const { return wasCalled_; }

    bool onNode(std::vector<std::uint64_t>& position, Ref<unsigned char> content,
                SCursor::classTreeNodeInfo info) override {
        wasCalled_ = true;
        auto* index = static_cast<LoadIndex*>(static_cast<void*>(info));
        if (!content.data || content.length == 0 || !index) {
            return true;
        }
        const std::uint64_t last = *recordCount_ == 0 ? 0 : *recordCount_ - 1;
        if (position.empty() || position.front() < last) {
            throw Corrupt_Error("record out of order", static_cast<std::int64_t>(last));
        }
        const unsigned record = recordNumber(position.front());
        *recordCount_ = std::uint64_t{record} + 1;
        index->add(content, record);
        return progress_.step(record, ++occurrences_, 0);
    }

private:
    std::uint64_t* recordCount_;
    Progress progress_;
    std::uint64_t occurrences_ = 0;
    bool wasCalled_ = false;
};

bool hasRecords(SCursor copy) {
    copy.move(SCursor::AXIS_LEVEL_ABS, 0);
    return copy.move(SCursor::AXIS_LEVEL_ABS, 1);
}

}  // namespace

/// Puts into each kind's word the index of that name, or null.
class indexListImpl::buildIndexList final : public SCursor::classTreeDoThis {
public:
    explicit buildIndexList(indexListImpl& list) : list_(list) {}

    bool onClassTreeNode(const String& name, const Configuration& /*node*/, std::vector<unsigned>* /*path*/,
                         SCursor::classTreeNodeInfo* info) override {
        const auto found = list_.tags_.find(name);
        *info = found == list_.tags_.end() ? nullptr : list_.loadIndex(found->second);
        return true;
    }

private:
    indexListImpl& list_;
};

void indexListImpl::startBuild() {
    checkWritten(state_ == State::Writable, &files_.data);
    releasePools();
    built_.assign(elements_.size(), {});
    indexes_.resize(elements_.size());
    std::fill(indexes_.begin(), indexes_.end(), Index());
    recordCount_ = 0;
}

LoadIndex* indexListImpl::loadIndex(unsigned n) {
    if (!built_[n]) {
        const Configuration config = getIndexConfig(n);
        try {
            built_[n] = new LoadIndex(config, &pools_);
        } catch (const Collator::CantCreate&) {
            return nullptr;
        }
        indexes_[n] = Index(config, built_[n].data());
    }
    return built_[n].data();
}

void indexListImpl::build(TableCursor& table, IndexList::buildStatus* status) {
    const PoolUse use(&pools_, &files_.data);
    startBuild();
    Progress progress(status);
    const std::uint64_t rowCount = table.getRowCount();
    if (rowCount > 0) {
        recordNumber(rowCount - 1);
    }

    std::vector<std::pair<LoadIndex*, ColumnFeed>> columns;
    for (unsigned n = 0; n < elements_.size(); ++n) {
        if (LoadIndex* index = loadIndex(n); index && n < table.getColumnCount()) {
            columns.emplace_back(index, ColumnFeed(table, n, indexes_[n].getConfig()));
        }
    }

    // A row is counted before its cells are read, so what was indexed can still be written after a stop or an
    // exception, and no reference reaches the count. A row past the last number is refused before it is counted.
    for (std::uint64_t occurrences = 0; table.moveToRow(recordCount_);) {
        const unsigned row = recordNumber(recordCount_);
        ++recordCount_;
        for (auto& [index, feed] : columns) {
            if (const Ref<unsigned char> value = feed.read(table); value.data) {
                index->add(value, row);
                ++occurrences;
            }
        }
        if (!progress.step(row, occurrences, pools_.nodes.size())) {
            return;
        }
    }
    if (recordCount_ < rowCount) {
        throw Corrupt_Error("unreadable table row", static_cast<std::int64_t>(recordCount_));
    }
}

bool indexListImpl::build(SCursor& cursor, IndexList::buildStatus* status) {
    const PoolUse use(&pools_, &files_.data);
    startBuild();
    // The first report comes before the words are set, since the callback might change them.
    indexATerm feeder(&recordCount_, status);
    buildIndexList matcher(*this);
    cursor.classTreeTraverse(&matcher);
    cursor.traverse(feeder);
    return feeder.wasCalled() || !hasRecords(cursor);
}

}  // namespace Ombix
