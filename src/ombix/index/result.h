#pragma once

// Fills the pages of an `Ombix_Result`. ombix.h describes what they hold, and docs/result-pages.md draws it.

#include <algorithm>
#include <cstddef>

#include "ombix/data/table_cursor.h"
#include "ombix/ombix.h"

namespace Ombix {

// These are the Result functions of the C interface, except that they throw `std::bad_alloc`, and `Bounds_Error` for a
// piece larger than a page. The record can be destroyed after either.
Ombix_ResultPage* initResult(Ombix_Result* result, unsigned columns);
Ombix_ResultPage* addPage(Ombix_Result* result);
unsigned char* addPiece(Ombix_Result* result, const void* bytes, std::size_t length);
void destroyResult(const Ombix_Result& result) noexcept;

/// How much of a text a reader of the pages sees: it takes a text up to its first 0 unit, so a text is cut there.
inline std::size_t unitsBeforeZero(const unsigned short* text, std::size_t length) {
    return static_cast<std::size_t>(std::find(text, text + length, 0) - text);
}

/// Appends the cells that a table reports to a result, as rows. It leaves the result's count alone.
class for_each_ref : public TableCursor::forEachCell {
public:
    for_each_ref(unsigned columns, Ombix_Result* result) : columns_(columns), result_(result) {}

    bool cellBytes(std::uint64_t row, unsigned column, const Ref<unsigned char>* bytes) override;
    bool cellTime(std::uint64_t row, unsigned column, Time time) override;
    bool cellDate(std::uint64_t row, unsigned column, Date date) override;
    bool cellInt(std::uint64_t row, unsigned column, std::int64_t value) override;
    bool cellString(std::uint64_t row, unsigned column, const Ref<unsigned short>* text) override;

protected:
    virtual void onNewRow(Ombix_Result* /*result*/) {}

private:
    void beginRow(std::uint64_t row);
    void addCell(std::uint64_t row, unsigned column, const void* bytes, std::size_t length);

    unsigned columns_;
    Ombix_Result* result_;
    std::uint64_t row_ = 0;
    unsigned char* bitmap_ = nullptr;  ///< of `row_`, inside a page; null before the first row
};

/// The same, counting the rows.
class tc_for_each_ref final : public for_each_ref {
public:
    using for_each_ref::for_each_ref;

private:
    void onNewRow(Ombix_Result* result) override { ++result->count; }
};

}  // namespace Ombix
