#pragma once

#include <cstdint>
#include <vector>

#include "ombix/base/shared_impl.h"

namespace Ombix {

class RLC_Bitmap;
class RLC_Index;

/// Stands where there is no reference. No list can hold it.
inline constexpr std::uint64_t kNoRef = ~std::uint64_t{0};

/// An ascending set of references (record or row numbers) with a cursor on it. A new list stands on its first one.
///
/// A default-made handle holds no references. A list that comes from an index reads that index's file as
/// it is used, so it must not outlive the file, and any operation may throw for damage there.
class OMBIX_EXPORT RefListCursor {
public:
    class Impl;

    /// The visitor of `forEach`.
    class OMBIX_EXPORT forEachRef {
    public:
        virtual ~forEachRef();
        /// Called for each reference, with `n` = 1. False stops the visit.
        virtual bool onRef(const std::uint64_t* refs, unsigned n) = 0;
    };

    RefListCursor() = default;
    RefListCursor(Impl* impl);

    Impl* impl();
    [[nodiscard]] const Impl* impl() const { return constImpl(); }
    [[nodiscard]] const Impl* constImpl() const;

    [[nodiscard]] std::uint64_t getCount() const;
    /// The ordinal of the current reference; the count once the cursor is past the last one.
    [[nodiscard]] std::uint64_t getPosition() const;
    /// Moves to position `n`, or by `n`. False if there is no reference: a target before the first one rewinds, and
    /// a target after the last one ends the walk.
    bool move(std::int64_t n, bool relative);
    /// True past the last reference, and so for an empty list.
    bool operator!() const;

    /// The current reference, valid until the next operation; `kNoRef` for an empty list. `*n` becomes 1.
    const std::uint64_t* get(unsigned* n) const;
    [[nodiscard]] const std::uint64_t* get() const;
    std::uint64_t operator*() const { return *get(); }

    // The operations that change the set rewind the cursor. To save a copy, `opAnd` and `opOr` work in `other` when
    // it is in memory and this list is still on disk; `other` then holds the result too.

    void opAnd(RefListCursor* other);
    /// If this list is in memory, an `other` that was walked to its end adds nothing. A handle without an
    /// implementation takes the other's list, standing on its first reference, while `other` keeps its place.
    void opOr(RefListCursor* other);
    /// Makes this the numbers below `n` that it did not hold. A second call in a row undoes the first, whatever its
    /// `n`: counts, moves, reads, visits and copies in between keep the row, and a copy made in between undoes it too.
    /// After an operation that may change the set, even one that left it as it was, it complements, and so it does on
    /// a list just handed out by an evaluation, whose "not" or "all" is part of its answer.
    void opNot(std::uint64_t n);
    /// The intersection of all `lists`, standing on its first reference. One of them may be left holding it.
    static RefListCursor opAnd(std::vector<RefListCursor>* lists);

    /// Whether the list holds `ref`; if so `*pos`, when given, is its position. The cursor does not move.
    bool hasRef(std::uint64_t ref, std::uint64_t* pos = nullptr) const;
    /// The same for the first of `refs` alone.
    bool hasRef(std::vector<std::uint64_t>& refs, std::uint64_t* pos = nullptr) const;
    // These two do nothing on a handle without an implementation, which an answer that matches nothing may be. To
    // add to such a list, give it `new RLC_Bitmap(bound)` first.
    void addRef(std::uint64_t ref);
    void removeRef(std::uint64_t ref);

    /// Visits `count` references (0: all) from position `from`, without moving the cursor. False if the visitor
    /// stopped, and for a cursor that is past its last reference, which visits nothing.
    bool forEach(forEachRef* f, std::uint64_t from = 0, std::uint64_t count = 0);

private:
    // A list that an evaluation hands out holds its answer, though "not" or "all" made it with an `opNot`.
    friend class Index;
    friend class IndexList;

    /// Makes a complement in force the set itself, which the next `opNot` complements.
    void keepNot();
    /// Moves to the first reference, without moving another holder of the list, and without decoding one on disk.
    void rewind();

    /// Mutable because counting may trade a list on disk for the same list in memory.
    mutable SharedPointer<Impl> impl_;
};

/// What stands behind a `RefListCursor`. An operation that returns an `Impl*` names what the handle holds from then
/// on: this object, the other operand, or a new bitmap that nobody holds yet.
class OMBIX_EXPORT RefListCursor::Impl : public SharedImpl {
public:
    ~Impl() override;

    /// The same set and cursor as a bitmap: this object if it is one, else a new one.
    virtual RLC_Bitmap* toBitmap() = 0;
    virtual Impl* getCount(std::uint64_t* count) = 0;
    [[nodiscard]] virtual std::uint64_t getPosition() const = 0;
    virtual Impl* move(bool* moved, std::int64_t n, bool relative) = 0;
    virtual const std::uint64_t* get(unsigned* n) const = 0;
    [[nodiscard]] virtual const std::uint64_t* get() const = 0;
    [[nodiscard]] virtual bool atEnd() const = 0;

    virtual Impl* opAnd(Impl* other) = 0;
    virtual Impl* opOr(Impl* other) = 0;
    virtual Impl* opNot(std::uint64_t n) = 0;

    // The second halves of `opAnd` and `opOr`, called on the right operand once the left one's class is known.
    // A bitmap `t` takes the result in place.
    virtual Impl* op_and(RLC_Index* a) = 0;
    virtual void op_and(RLC_Bitmap* t) = 0;
    virtual Impl* op_or(RLC_Index* a) = 0;
    virtual void op_or(RLC_Bitmap* t) = 0;

    virtual Impl* hasRef(bool* found, std::uint64_t ref, std::uint64_t* pos) const = 0;
    virtual Impl* addRef(std::uint64_t ref) = 0;
    virtual Impl* removeRef(std::uint64_t ref) = 0;
    virtual bool forEach(forEachRef* f, std::uint64_t from, std::uint64_t count) = 0;
    /// True while an `opNot` is in force that the next one would undo.
    [[nodiscard]] virtual bool isNot() const = 0;

    RefListCursor makeCursor() { return {this}; }
};

}  // namespace Ombix
