/*
 * Walks the records of a store as a depth-first sequence of down, next and up steps. `loadRecord`
 * and `next` choose a record, `findRecord` has `page_` load its page and seek to it, and `advance`
 * turns the stored moves into steps, taking `kind_` through the class tree. The public reading
 * methods go through `inRecord`, which finds the record when it is first needed and returns to its
 * root if reading throws. Runs and values lie in one bit stream, so a value has to be read, wanted
 * or not, before the next run.
 */
#include "ombix/data/store/std_cursor.h"

#include <algorithm>

#include "ombix/data/compress/codec_factory.h"
#include "ombix/data/step_down.h"
#include "ombix/data/store/std_sink.h"

namespace Ombix {

namespace {

// Passes a named walk of the class tree on to a visitor that knows nothing of T. It hands out the
// address of the kind's own `nodeInfo`, the same field that `getClassTreeNodeInfo` and `traverse`
// read.
template <class T>
class stdClassTreeDoThis final : public classTreeNode<T>::doThis {
public:
    explicit stdClassTreeDoThis(SCursor::classTreeDoThis* visitor) : visitor_(visitor) {}

    bool onNamedNode(const String& name, const String& xml, T* info) override {
        std::vector<unsigned> visitorsPath = this->path;
        return visitor_->onClassTreeNode(name, Configuration(xml), &visitorsPath, &info->nodeInfo);
    }
    bool onNodeInfo(T* /*info*/) override { return false; }

private:
    SCursor::classTreeDoThis* visitor_;
};

bool answer(std::uint64_t* position, std::uint64_t positionValue, std::uint64_t* count, std::uint64_t countValue) {
    if (position) {
        *position = positionValue;
    }
    if (count) {
        *count = countValue;
    }
    return true;
}

}  // namespace

Store_Cant_Open::Store_Cant_Open(const Configuration& config, const Exception& cause)
    : Exception("Can't open Standard Cursor from configuration\"%1\",", cause) {
    addParam(config.toString());
}

template <class T>
stdCursor<T>::stdCursor(const Configuration& config) {
    File dtFile;
    try {
        openStoreFile(dtFile, config, "dt", File::RandomRead);
        openStoreFile(diFile_, config, "di", File::RandomRead);
        openStoreFile(ddFile_, config, "dd", File::RandomRead);
        if (!header_.read(&diFile_)) {
            throw File_Cant_Read(&diFile_);
        }
    } catch (const Exception& cause) {
        throw cantOpen(config, cause);
    }
    // Checked outside the `try`, so that an unsound header is reported as damage and not as a
    // store that can't be opened.
    checkSound(header_.isSound(), &diFile_);
    root_.read(&dtFile);
    setDecoders();
}

template <class T>
stdCursor<T>::stdCursor(const classTreeNode<T>& tree, const File& di, const File& dd, const StoreHeader& header)
    : header_(header), root_(tree) {
    diFile_.openReaderOf(di);
    ddFile_.openReaderOf(dd);
    setDecoders();
}

// Finds the place of `other` by replay, since its decoders and its current run are not copied. If
// `other` has taken 3 steps from the root of its record, the copy seeks the same record and calls
// `advance` 3 times. If `other` has not sought its record yet, the copy leaves that to its first
// read as well.
template <class T>
stdCursor<T>::stdCursor(const stdCursor& other)  // NOLINT(bugprone-copy-constructor-init): it delegates
    : stdCursor(other.root_.copyTree([](const T& from, T& to) { to.nodeInfo = from.nodeInfo; }), other.diFile_,
                other.ddFile_, other.header_) {
    state_ = other.state_;
    record_ = other.record_;
    if (other.found_) {
        findRecord();
        while (steps_ < other.steps_) {
            checkSound(advance().has_value(), &ddFile_);
        }
    }
}

template <class T>
void stdCursor<T>::setDecoders() {
    std::vector<unsigned> path;
    root_.forEach(path, [this](Kind& kind) {
        kind.info.decoder = makeDecoder(kind.config, page_.pool());
        kind.info.structureDecoder.clear();
        return true;
    });
}

template <class T>
void stdCursor<T>::standOnRoot() {
    kind_ = &root_.get();
    run_ = {};
    steps_ = pendingUps_ = 0;
    found_ = contentAhead_ = false;
}

template <class T>
void stdCursor<T>::findRecord() {
    const std::uint64_t page = *record_ / header_.recordsPerPage;
    const auto index = static_cast<unsigned>(*record_ % header_.recordsPerPage);
    if (!page_.holds(page)) {
        page_.load(page, locatePage(header_, page, &diFile_, &ddFile_), &ddFile_,
                   [this](const std::vector<unsigned>& path) {
                       Kind* kind = root_.find(path);
                       return kind ? &kind->info : nullptr;
                   });
        // Reached only if `load` did not throw, which is what lets `enterRecord` put off loading
        // this page another time.
        soundPages_.insert(page);
    }
    // Records in between have to be read to their ends, because that is how the page learns where
    // the next one's values begin. If record 3 is the nearest reachable and `index` is 5, records
    // 3 and 4 are walked through here.
    for (unsigned passed = page_.nearestReachable(index); passed < index; ++passed) {
        page_.beginRecord(passed);
        while (advance()) {
        }
    }
    page_.beginRecord(index);
    // Set after the loop, since each `advance` that ends a record calls `standOnRoot`, which
    // clears it.
    found_ = true;
}

/// Calls `read` with the page reading the current record. A failure takes the cursor back to that record's root.
template <class T>
template <class Read>
auto stdCursor<T>::inRecord(Read read) {
    try {
        if (!found_) {
            findRecord();
        }
        return read();
    } catch (...) {
        // The failure may have come halfway through a step, when `kind_` and `run_` no longer
        // match the stream. With `found_` cleared, the next read begins the record afresh.
        standOnRoot();
        throw;
    }
}

template <class T>
bool stdCursor<T>::loadRecord(std::uint64_t n) {
    // `limitMemory` can drop the page being read, so it is called only when the cursor is sure to
    // leave its place. A refused move changes nothing.
    if (n < header_.recordCount) {
        page_.limitMemory();
    }
    return enterRecord(n);
}

template <class T>
bool stdCursor<T>::enterRecord(std::uint64_t n) {
    if (n >= header_.recordCount) {
        return false;
    }
    state_ = State::InRecord;
    record_ = n;
    standOnRoot();
    // A page is loaded at once so that damage shows. One that has passed that test waits until it is read, because the
    // way from inside one record to another leads through the first record.
    const std::uint64_t page = n / header_.recordsPerPage;
    return (!page_.holds(page) && soundPages_.contains(page)) || inRecord([] { return true; });
}

template <class T>
const decode* stdCursor<T>::takeContent() {
    if (state_ != State::InRecord || !hasContent()) {
        return nullptr;
    }
    // Cleared so that a value is taken once only and `advance` does not read past another one in
    // its place.
    contentAhead_ = false;
    return inRecord([this] { return page_.readValue(kind_->info); });
}

/// One step within the record; nothing if the record ends instead.
template <class T>
std::optional<SCursor::SStatus> stdCursor<T>::advance() {
    ++steps_;
    // An up move over several levels is handed out one level a call. A value behind it belongs to
    // the last element reached, so `hasContent` waits for the count to be 0.
    if (pendingUps_ > 0) {
        return climb();
    }
    // Nobody took this value, but the next run starts behind it in the stream.
    if (contentAhead_) {
        page_.readValue(kind_->info);
    }
    if (run_.empty()) {
        run_ = page_.readRun(kind_->info);
    }
    const structureNode move = run_.front();
    run_ = run_.subspan(1);
    contentAhead_ = move.endsRun();
    switch (move.code) {
        case SC_DOWN:
        case SC_DOWN_CONTENT:
            return enter(kind_, move.value, SCursor::STATUS_DOWN);
        case SC_NEXT:
        case SC_NEXT_CONTENT:
            return enter(kind_->parent, move.value, SCursor::STATUS_NEXT);
        case SC_UP:
        case SC_UP_CONTENT:
            // The stored value is one less than the number of levels. A value of 2 means three
            // steps up: one is taken now and two stay pending. At depth 3 that is the greatest
            // value allowed, as it ends on the root.
            checkSound(move.value < kind_->depth, &ddFile_);
            pendingUps_ = move.value + 1;
            return climb();
        default:
            checkSound(kind_->depth == 0, &ddFile_);
            page_.endRecord();
            standOnRoot();
            return std::nullopt;
    }
}

template <class T>
SCursor::SStatus stdCursor<T>::enter(const Kind* parent, unsigned id, SStatus status) {
    if (!parent || id >= parent->children.size()) {
        throw File_Corrupt(&ddFile_);
    }
    kind_ = parent->children[id].get();
    return status;
}

template <class T>
SCursor::SStatus stdCursor<T>::climb() {
    --pendingUps_;
    kind_ = kind_->parent;
    return SCursor::STATUS_UP;
}

// Within a record this passes on the step of `advance`. Records are siblings, so the end of one
// gives `STATUS_NEXT` on the root of the following one. From outside, it goes down into the record
// in `record_`, or into record 0 if none was entered before. After the last record it answers
// `STATUS_UP`, and goes on doing so until `loadRecord` succeeds.
template <class T>
SCursor::SStatus stdCursor<T>::next() {
    if (state_ == State::InRecord) {
        if (const std::optional<SStatus> status = inRecord([this] { return advance(); })) {
            return *status;
        }
        if (enterRecord(*record_ + 1)) {
            return SCursor::STATUS_NEXT;
        }
    } else if (state_ == State::Outside && (record_ || loadRecord(0))) {
        state_ = State::InRecord;
        return SCursor::STATUS_DOWN;
    }
    state_ = State::Exhausted;
    return SCursor::STATUS_UP;
}

template <class T>
auto stdCursor<T>::readStep() -> std::optional<Step> {
    const std::optional<SStatus> status = inRecord([this] { return advance(); });
    if (!status) {
        return std::nullopt;
    }
    const decode* content = takeContent();
    return Step{*status, content ? content->getRef() : Ref<unsigned char>()};
}

// Content is fetched before the step, because `next` may move the same decoder on to another
// value. `readStep` works the other way round: it steps first and gives the content of the element
// it reaches.
template <class T>
SCursor::SStatus stdCursor<T>::getContent(std::int64_t* value) {
    const decode* content = takeContent();
    *value = content ? content->getInt64() : 0;
    return next();
}

template <class T>
SCursor::SStatus stdCursor<T>::getContent(String* text) {
    const decode* content = takeContent();
    *text = content ? content->getString() : String();
    return next();
}

template <class T>
SCursor::SStatus stdCursor<T>::getContent(Ref<unsigned char>* bytes) {
    const decode* content = takeContent();
    *bytes = content ? content->getRef() : Ref<unsigned char>();
    return next();
}

template <class T>
bool stdCursor<T>::classTreeTraverse(SCursor::classTreeDoThis* visitor) {
    stdClassTreeDoThis<T> adapter(visitor);
    return root_.traverseNamed(&adapter);
}

template <class T>
bool stdCursor<T>::getPosition(SCursor::Axis axis, std::uint64_t* position, std::uint64_t* count) const {
    switch (axis) {
        case SCursor::AXIS_RECORD_REL:
        case SCursor::AXIS_RECORD_ABS:
            // The root of a record is level 1, where the record number is the position. Deeper
            // levels have no position on this axis and give false, with nothing written. Level 0
            // falls through to the answer 0 of 1.
            if (level() > 0) {
                return level() == 1 && answer(position, *record_, count, header_.recordCount);
            }
            [[fallthrough]];
        case SCursor::AXIS_UNUSED_REL:
        case SCursor::AXIS_UNUSED_ABS:
            return answer(position, 0, count, 1);
        case SCursor::AXIS_LEVEL_REL:
        case SCursor::AXIS_LEVEL_ABS:
            return answer(position, level(), count, ~std::uint64_t{0});
    }
    return false;
}

template <class T>
bool stdCursor<T>::move(SCursor::Axis axis, std::int64_t n) {
    switch (axis) {
        // A negative record number wraps round to one that no store has.
        case SCursor::AXIS_RECORD_REL:
            return level() == 1 && loadRecord(*record_ + static_cast<std::uint64_t>(n));
        case SCursor::AXIS_RECORD_ABS:
            return level() == 1 && loadRecord(static_cast<std::uint64_t>(n));
        case SCursor::AXIS_LEVEL_REL:
            return moveLevels(n);
        case SCursor::AXIS_LEVEL_ABS:
            return n >= 0 && moveLevels(n - level());
        default:
            return false;
    }
}

template <class T>
bool stdCursor<T>::moveLevels(std::int64_t n) {
    if (n < 0) {
        // The only way up that needs no reading is out of the record.
        if (n + level() != 0) {
            return false;
        }
        state_ = State::Outside;
        return true;
    }
    if (n > 0 && level() == 0) {
        // The first level down from outside is the root of record 0. For n = 3 this loads record 0
        // and leaves 2 levels to `stepDown`.
        return loadRecord(0) && moveLevels(n - 1);
    }
    return stepDown(*this, n);
}

/// Whether the element that the walk has come back up to has content or further children to come.
template <class T>
bool stdCursor<T>::elementGoesOn() const {
    // The comparison relies on the two down codes being numbered below the others.
    return hasContent() || (pendingUps_ == 0 && !run_.empty() && run_.front().code <= SC_DOWN_CONTENT);
}

// Visits the current element and all below it or, from outside, every record of the store. An
// element inside is visited again whenever the walk comes back up to it, as more content may
// follow there. The starting element is visited again only if `elementGoesOn`; otherwise the
// cursor is left on it, or on whatever follows it.
template <class T>
bool stdCursor<T>::traverse(SCursor::nodeDoThis& visitor) {
    if (state_ == State::Exhausted) {
        return true;
    }
    const unsigned startLevel = level();
    if (state_ == State::Outside && !loadRecord(0)) {
        return false;
    }
    std::vector<std::uint64_t> position;
    SStatus status{};
    do {
        // Both the kind's info and the record number are copied first, as `getContent` steps off
        // the element and perhaps into another record.
        const SCursor::classTreeNodeInfo info = kind_->info.nodeInfo;
        position.assign(1, *record_);
        Ref<unsigned char> content;
        status = getContent(&content);
        if (!visitor.onNode(position, content, info)) {
            return false;
        }
    } while (level() > startLevel || (level() == startLevel && status == SCursor::STATUS_UP && elementGoesOn()));
    return true;
}

template <class T>
bool stdCursor<T>::checkPage(std::uint64_t firstRecord, std::span<const Step> expected) {
    auto wanted = expected.begin();
    const auto isNext = [&](const Step& step) {
        if (wanted == expected.end()) {
            return false;
        }
        const Step& model = *wanted++;
        return step.status == model.status &&
               std::equal(step.content.begin(), step.content.end(), model.content.begin(), model.content.end());
    };
    // The loop ends where the store ends, not the page, so the header given to this cursor must
    // count no records beyond the expected ones.
    for (std::uint64_t record = firstRecord; loadRecord(record); ++record) {
        while (const std::optional<Step> step = readStep()) {
            if (!isNext(*step)) {
                return false;
            }
        }
        if (!isNext({SCursor::STATUS_NEXT, {}})) {
            return false;
        }
    }
    return wanted == expected.end();
}

// The member definitions are in this source file, so a T that is not listed here would not link
// elsewhere.
template class stdCursor<std_ct_info>;
template class stdCursor<stdSink::ct_info>;

SCursor::Impl* openStandardCursor(const Configuration& config) {
    return new stdCursor<std_ct_info>(config);
}

}  // namespace Ombix
