#pragma once

#include <QSharedDataPointer>

#include "ombix/index/reflist/ref_list_cursor.h"
#include "ombix/index/reflist/run.h"

namespace Ombix {

/// A reference list in memory. Copies share their bits until one of them changes.
class OMBIX_EXPORT RLC_Bitmap final : public RefListCursor::Impl {
public:
    /// The bits; see bitmap_store.h.
    class references;

    /// An empty list for references below `bound`. It takes larger ones too.
    explicit RLC_Bitmap(std::uint64_t bound);
    RLC_Bitmap(const RLC_Bitmap& other);
    RLC_Bitmap& operator=(const RLC_Bitmap&) = delete;
    ~RLC_Bitmap() override;

    /// Rewinds to the first reference.
    void reset();
    /// One above the last reference; 0 for an empty list.
    [[nodiscard]] std::uint64_t getLimit() const;
    /// The count in units of 65,536: a rough cost of working with this list.
    [[nodiscard]] unsigned getWeight() const;
    // These add or remove references, and rewind. The templates are defined in bitmap_store.h.
    void setRange(std::uint64_t start, unsigned count);
    template <RunSource Source>
    void setRuns(Source& runs);
    template <RunSource Source>
    void clearRuns(Source& runs);

    [[nodiscard]] SharedImpl* clone() const override;
    RLC_Bitmap* toBitmap() override { return this; }
    Impl* getCount(std::uint64_t* count) override;
    [[nodiscard]] std::uint64_t getPosition() const override { return position_; }
    Impl* move(bool* moved, std::int64_t n, bool relative) override;
    const std::uint64_t* get(unsigned* n) const override;
    [[nodiscard]] const std::uint64_t* get() const override { return &current_; }
    [[nodiscard]] bool atEnd() const override;

    Impl* opAnd(Impl* other) override;
    Impl* opOr(Impl* other) override;
    Impl* opNot(std::uint64_t n) override;
    Impl* op_and(RLC_Index* a) override;
    void op_and(RLC_Bitmap* t) override;
    Impl* op_or(RLC_Index* a) override;
    void op_or(RLC_Bitmap* t) override;

    Impl* hasRef(bool* found, std::uint64_t ref, std::uint64_t* pos) const override;
    Impl* addRef(std::uint64_t ref) override;
    Impl* removeRef(std::uint64_t ref) override;
    bool forEach(RefListCursor::forEachRef* f, std::uint64_t from, std::uint64_t count) override;
    [[nodiscard]] bool isNot() const override { return beforeNot_.constData() != nullptr; }

private:
    friend class RLC_Index;
    friend class RefListCursor;

    /// Keeps the set as it is, so that a later `opNot` complements it rather than undoing the last one.
    void keepNot();

    [[nodiscard]] const references& store() const { return *store_.constData(); }
    /// The reference at `position`, which must exist, sought from the cursor if that is nearer than the start.
    [[nodiscard]] std::uint64_t refAt(std::uint64_t position) const;

    /// Lets `edit` change the bits, then rewinds: also when it throws halfway.
    template <class Edit>
    void change(Edit edit) {
        try {
            beforeNot_.reset();
            edit(store_);
        } catch (...) {
            reset();
            throw;
        }
        reset();
    }

    /// Always the set that the list stands for, so nothing but `opNot` knows of complements.
    QSharedDataPointer<references> store_;
    /// While a complement is in force: what the next `opNot` gives back.
    QSharedDataPointer<references> beforeNot_;
    std::uint64_t current_ = kNoRef;
    std::uint64_t position_ = 0;
};

}  // namespace Ombix
