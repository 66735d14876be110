#include "ombix/index/cull.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "ombix/data/step_down.h"

namespace Ombix {

namespace {

/// A reference list by position.
class Selection {
public:
    explicit Selection(RefListCursor list) : list_(std::move(list)), count_(list_.getCount()) {
        list_.move(0, false);
        first_ = *list_;
    }

    [[nodiscard]] std::uint64_t count() const { return count_; }

    std::optional<std::uint64_t> at(std::uint64_t position) {
        if (position >= count_) {
            return std::nullopt;
        }
        // Every way back into the records leads over the first, and should not lose the place in the list.
        if (position == 0) {
            return first_;
        }
        const bool isNext = position == list_.getPosition() + 1;
        const bool moved = isNext ? list_.move(1, true) : list_.move(static_cast<std::int64_t>(position), false);
        return moved ? std::optional(*list_) : std::nullopt;
    }

private:
    RefListCursor list_;
    std::uint64_t count_;
    std::uint64_t first_ = 0;
};

class Culled_SCursor final : public SCursor::Impl {
public:
    using SStatus = SCursor::SStatus;

    Culled_SCursor(const SCursor& inner, const RefListCursor& list, unsigned level)
        : inner_(inner), list_(list), cullLevel_(level) {
        inner_.move(SCursor::AXIS_LEVEL_ABS, 0);
    }

    [[nodiscard]] SharedImpl* clone() const override { return new Culled_SCursor(*this); }
    SStatus getContent(std::int64_t* value) override { return stepTaking(value); }
    SStatus getContent(String* text) override { return stepTaking(text); }
    SStatus getContent(Ref<unsigned char>* bytes) override { return stepTaking(bytes); }
    SStatus next() override {
        return step([this] { return inner_.next(); });
    }

    [[nodiscard]] const Configuration& getNodeConfig() const override {
        return state_ == State::Ahead ? root_.config : inner_.getNodeConfig();
    }
    [[nodiscard]] unsigned getID() const override { return state_ == State::Ahead ? root_.id : inner_.getID(); }
    SCursor::classTreeNodeInfo getClassTreeNodeInfo() override {
        return state_ == State::Ahead ? root_.info : inner_.getClassTreeNodeInfo();
    }
    bool classTreeTraverse(SCursor::classTreeDoThis* visitor) override { return inner_.classTreeTraverse(visitor); }

    bool getPosition(SCursor::Axis axis, std::uint64_t* position, std::uint64_t* count) const override;
    bool move(SCursor::Axis axis, std::int64_t n) override;
    bool move(bool flag, const String& text, int number) override {
        return level() + flag != cullLevel_ && inner_.move(flag, text, number);
    }
    bool traverse(SCursor::nodeDoThis& /*visitor*/) override { return false; }

private:
    enum class State {
        Fresh,
        Walking,
        Ahead,  ///< still on a root, while the inner cursor has already gone down from it
        Finished
    };

    struct Root {
        Configuration config;
        unsigned id = 0;
        SCursor::classTreeNodeInfo info;
    };

    [[nodiscard]] std::uint64_t level() const;
    template <class Content>
    SStatus stepTaking(Content* content);
    template <class InnerStep>
    SStatus step(InnerStep innerStep);
    template <class InnerMove>
    SStatus passingUnlisted(InnerMove innerMove);
    void enterFirstRecord();
    bool recordGoesOn();
    bool moveToListed(std::uint64_t position);
    bool moveLevels(std::int64_t n);

    SCursor inner_;
    Selection list_;
    unsigned cullLevel_;

    State state_ = State::Fresh;
    std::optional<std::uint64_t> position_;  ///< in the list, of the record taken last
    std::uint64_t record_ = 0;
    std::uint64_t innerCount_ = ~std::uint64_t{0};
    Root root_;
    std::vector<unsigned char> bytes_;  ///< the inner cursor's own would not survive the jump
};

std::uint64_t Culled_SCursor::level() const {
    std::uint64_t innerLevel = 0;
    inner_.getPosition(SCursor::AXIS_LEVEL_ABS, &innerLevel, nullptr);
    return state_ == State::Ahead ? cullLevel_ : innerLevel;
}

template <class Content>
SCursor::SStatus Culled_SCursor::stepTaking(Content* content) {
    *content = Content();
    return step([&] {
        const SStatus status = inner_.getContent(content);
        if constexpr (std::is_same_v<Content, Ref<unsigned char>>) {
            if (content->length > 0) {
                bytes_.assign(content->begin(), content->end());
                content->data = bytes_.data();
            }
        }
        return status;
    });
}

template <class InnerStep>
SCursor::SStatus Culled_SCursor::step(InnerStep innerStep) {
    if (state_ == State::Finished) {
        return SCursor::STATUS_UP;
    }
    SStatus status = SCursor::STATUS_DOWN;
    if (state_ == State::Walking) {
        status = passingUnlisted(innerStep);
    } else if (state_ == State::Fresh) {
        enterFirstRecord();
    }
    if (std::exchange(state_, State::Walking) == State::Ahead) {
        return status;
    }

    const std::uint64_t reached = level();
    if (reached > 0 && (reached != cullLevel_ || (status == SCursor::STATUS_UP && recordGoesOn()) ||
                        moveToListed(position_ ? *position_ + 1 : 0))) {
        return status;
    }
    inner_.move(SCursor::AXIS_LEVEL_ABS, 0);
    state_ = State::Finished;
    return SCursor::STATUS_UP;
}

/// On its way the inner cursor enters records that are not listed. If one of those fails to load, nothing is lost: the
/// cursor stands on its root, and is about to be sent on.
template <class InnerMove>
SCursor::SStatus Culled_SCursor::passingUnlisted(InnerMove innerMove) {
    try {
        return innerMove();
    } catch (...) {
        std::uint64_t record = 0;
        if (level() != cullLevel_ || !inner_.getPosition(SCursor::AXIS_RECORD_ABS, &record, nullptr) ||
            (position_ && record == record_)) {
            throw;
        }
        return SCursor::STATUS_NEXT;
    }
}

/// Unlike a step, this gets to the first record wherever the inner cursor was left.
void Culled_SCursor::enterFirstRecord() {
    passingUnlisted([this] {
        inner_.move(SCursor::AXIS_LEVEL_ABS, 0);
        inner_.move(SCursor::AXIS_LEVEL_ABS, 1);
        return SCursor::STATUS_DOWN;
    });
}

/// Coming back up to a root ends most records, but one may go down again. Only the next step tells.
bool Culled_SCursor::recordGoesOn() {
    // An inner cursor that is culled itself has moved on already.
    std::uint64_t record = 0;
    if (!inner_.getPosition(SCursor::AXIS_RECORD_ABS, &record, nullptr) || record != record_) {
        return false;
    }
    if (!root_.config || root_.id != inner_.getID()) {
        root_.config = inner_.getNodeConfig();
        root_.id = inner_.getID();
    }
    root_.info = inner_.getClassTreeNodeInfo();
    if (passingUnlisted([this] { return inner_.next(); }) == SCursor::STATUS_DOWN) {
        state_ = State::Ahead;
    }
    return state_ == State::Ahead;
}

/// False, without moving, if the list has no such position or the inner cursor no such record.
bool Culled_SCursor::moveToListed(std::uint64_t position) {
    if (state_ != State::Ahead && level() == cullLevel_) {
        inner_.getPosition(SCursor::AXIS_RECORD_ABS, nullptr, &innerCount_);
    }
    const std::optional<std::uint64_t> record = list_.at(position);
    if (!record || *record >= innerCount_) {
        return false;
    }
    if (std::exchange(state_, State::Walking) == State::Ahead) {
        // The only way back up to a root leads out of the record.
        enterFirstRecord();
        inner_.move(SCursor::AXIS_LEVEL_ABS, cullLevel_);
    }
    // Noted first: a damaged record throws, and the inner cursor then stands on it.
    position_ = position;
    record_ = *record;
    return inner_.move(SCursor::AXIS_RECORD_ABS, static_cast<std::int64_t>(*record));
}

bool Culled_SCursor::getPosition(SCursor::Axis axis, std::uint64_t* position, std::uint64_t* count) const {
    if (axis == SCursor::AXIS_RECORD_REL || axis == SCursor::AXIS_RECORD_ABS) {
        if (position && level() == cullLevel_) {
            *position = position_.value_or(0);
        }
        if (count) {
            *count = list_.count();
        }
        return true;
    }
    const bool answered = inner_.getPosition(axis, position, count);
    if (answered && position && (axis == SCursor::AXIS_LEVEL_REL || axis == SCursor::AXIS_LEVEL_ABS)) {
        *position = level();
    }
    return answered;
}

bool Culled_SCursor::move(SCursor::Axis axis, std::int64_t n) {
    switch (axis) {
        case SCursor::AXIS_RECORD_REL:
        case SCursor::AXIS_RECORD_ABS:
            if (level() == cullLevel_) {
                const std::uint64_t from = axis == SCursor::AXIS_RECORD_REL ? position_.value_or(0) : 0;
                return moveToListed(from + static_cast<std::uint64_t>(n));
            }
            break;
        case SCursor::AXIS_LEVEL_REL:
            return moveLevels(n);
        case SCursor::AXIS_LEVEL_ABS:
            return n >= 0 && moveLevels(n - static_cast<std::int64_t>(level()));
        default:
            break;
    }
    return inner_.move(axis, n);
}

bool Culled_SCursor::moveLevels(std::int64_t n) {
    if (n < 0) {
        const bool moved = inner_.move(SCursor::AXIS_LEVEL_ABS, static_cast<std::int64_t>(level()) + n);
        if (moved) {
            state_ = State::Walking;
        }
        return moved;
    }
    if (n > 0 && level() == 0) {
        state_ = State::Fresh;
        position_.reset();
    }
    return stepDown(*this, n);
}

class Culled_TableCursor final : public TableCursor::Impl {
public:
    Culled_TableCursor(const TableCursor& inner, const RefListCursor& list) : inner_(inner), list_(list) {
        inner_.moveToRow(0);
    }

    [[nodiscard]] SharedImpl* clone() const override { return new Culled_TableCursor(*this); }
    bool operator!() const override { return !inner_; }
    [[nodiscard]] String getName() const override { return inner_.getName(); }
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const override {
        return inner_.getColumnConfig(column);
    }
    [[nodiscard]] std::uint64_t getRowCount() const override { return list_.count(); }
    [[nodiscard]] unsigned getColumnCount() const override { return inner_.getColumnCount(); }

    bool moveToRow(std::uint64_t row) override {
        const std::optional<std::uint64_t> innerRow = list_.at(row);
        return innerRow && inner_.moveToRow(*innerRow);
    }

    [[nodiscard]] String getCellStr(unsigned column) const override { return inner_.getCellStr(column); }
    std::int64_t getCellInt(unsigned column, bool* ok) const override { return inner_.getCellInt(column, ok); }
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override {
        return inner_.getCellBytes(column);
    }

    // Not offered.
    bool addColumn(const Configuration& /*field*/) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned /*column*/, std::int64_t /*value*/) override { return false; }
    bool setCell(unsigned /*column*/, const String& /*text*/) override { return false; }
    bool forEach(std::uint64_t /*row*/, TableCursor::forEachCell* /*visitor*/) override { return false; }

private:
    TableCursor inner_;
    Selection list_;
};

}  // namespace

SCursor Cull(SCursor cursor, RefListCursor list, unsigned level) {
    return new Culled_SCursor(cursor, list, level);
}

TableCursor Cull(TableCursor table, RefListCursor list) {
    return new Culled_TableCursor(table, list);
}

}  // namespace Ombix
