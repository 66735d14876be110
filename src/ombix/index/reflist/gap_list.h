#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "ombix/index/reflist/gap_reader.h"

namespace Ombix {

/// One term's reference list, read from its file as it is walked. Whatever is more than a step forward, a test or a
/// visit turns it into an `RLC_Bitmap`. Tests and visits that keep starting over get one of their own to look into.
class RLC_Index final : public RefListCursor::Impl {
public:
    /// The runs of the stored references.
    using iter = GapReader;

    /// The runs of the references below `max` that are not stored.
    class inv_iter {
    public:
        inv_iter(const StoredList& list, std::uint64_t max);
        bool next(Run& gap);

    private:
        iter stored_;
        std::uint64_t maxRef_;
        std::uint64_t max_;
        std::uint64_t gapStart_ = 0;
        bool overrun_ = false;
    };

    /// The runs of the set that a list stands for: one of the two above.
    class op_iter {
    public:
        op_iter(const StoredList& list, std::optional<std::uint64_t> notSize);
        bool next(Run& run) {
            return std::visit([&](RunSource auto& source) { return source.next(run); }, source_);
        }

    private:
        std::variant<iter, inv_iter> source_;
    };

    /// Stands on the first reference. Throws `File_Corrupt` if there is none: no writer stores an empty list.
    explicit RLC_Index(const StoredList& list);

    [[nodiscard]] std::uint64_t getMaxRef() const { return list_.maxRef; }
    /// No reference that the list stands for is at or above this.
    [[nodiscard]] std::uint64_t getLimit() const { return notSize_ ? *notSize_ : std::min(list_.maxRef, list_.limit); }

    /// A new bitmap with the intersection of `lists`, which must not be empty.
    static RLC_Bitmap* op_and(std::vector<RLC_Index*> lists);
    /// A new bitmap with the union of the lists that `nextList` yields until it answers false; null if it yields
    /// none. With `within`, references that are not in that list may be left out.
    static RLC_Bitmap* range(const std::function<bool(StoredList&)>& nextList, const RLC_Bitmap* within = nullptr);

    [[nodiscard]] SharedImpl* clone() const override { return new RLC_Index(*this); }
    RLC_Bitmap* toBitmap() override;
    Impl* getCount(std::uint64_t* count) override;
    [[nodiscard]] std::uint64_t getPosition() const override { return cursor_.position; }
    Impl* move(bool* moved, std::int64_t n, bool relative) override;
    const std::uint64_t* get(unsigned* n) const override;
    [[nodiscard]] const std::uint64_t* get() const override { return &cursor_.run.start; }
    [[nodiscard]] bool atEnd() const override { return cursor_.atEnd(); }

    Impl* opAnd(Impl* other) override { return other->op_and(this); }
    Impl* opOr(Impl* other) override { return other->op_or(this); }
    Impl* opNot(std::uint64_t n) override;
    Impl* op_and(RLC_Index* a) override { return op_and({this, a}); }
    void op_and(RLC_Bitmap* t) override;
    Impl* op_or(RLC_Index* a) override;
    void op_or(RLC_Bitmap* t) override;

    Impl* hasRef(bool* found, std::uint64_t ref, std::uint64_t* pos) const override;
    Impl* addRef(std::uint64_t ref) override;
    Impl* removeRef(std::uint64_t ref) override;
    bool forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) override;
    [[nodiscard]] bool isNot() const override { return notSize_ && !keepsNot_; }
    /// As `RLC_Bitmap::keepNot`.
    void keepNot() { keepsNot_ = true; }
    /// Stands on the first reference again, as a list just read does.
    void rewind() { cursor_ = Walk(list_, notSize_); }

private:
    /// A place in the list. A new one stands on the first reference.
    struct Walk {
        Walk(const StoredList& list, std::optional<std::uint64_t> notSize);

        [[nodiscard]] bool atEnd() const { return run.length == 0; }
        /// Moves to the next run, or to the end.
        void skipRun();
        /// Moves on by `n` references, or to the end.
        void skip(std::uint64_t n);

        op_iter runs;
        Run run{kNoRef, 0};  ///< what is left of the current run, from the current reference on
        std::uint64_t position = 0;
        std::uint64_t runsPassed = 0;
    };

    /// Makes the bitmap, has `operation` work on it, and hands it over.
    template <class Operation>
    RLC_Bitmap* asBitmap(Operation operation);
    [[nodiscard]] bool hasOneReference() const;
    /// Counts the cost of a walk that is given up for one from the start.
    void noteRestart(const Walk& walk) const;
    /// The list as a bitmap, once starting over has cost about as much as making that; null until then.
    RLC_Bitmap* decoded() const;

    StoredList list_;
    std::optional<std::uint64_t> notSize_;
    bool keepsNot_ = false;  ///< the complement is the set itself, which no `opNot` undoes
    Walk cursor_;
    std::optional<Walk> visit_;  ///< where the last `forEach` stopped, so that paging through a list reads it once
    mutable std::uint64_t restartCost_ = 0;
    mutable std::shared_ptr<RLC_Bitmap> decoded_;  ///< never changed, so clones share it
};

}  // namespace Ombix
