#pragma once

#include <QSharedDataPointer>
#include <memory>
#include <vector>

#include "ombix/data/table_cursor.h"

namespace Ombix {

/// The read-only table over a pair of quote files, one row per quote. Copies share the open files and may be used on
/// different threads.
///
/// Before the first move no cell has data. Nor has one whose exchange, mode or MMID the index file does not list.
class OMBIX_EXPORT Quote_Cursor : public TableCursor::Impl {
public:
    // What the files hold; see quote_file.h.
    struct Quote;
    class Data;
    class Block;

    /// Derives the month, the day and the hour of a quote from its date and time.
    static void extract_times(std::vector<Quote>::iterator quote);

    /// Opens the files "di" and "dd" of the "store" element in `config`, and sets "name" in `config` to "Quotes".
    explicit Quote_Cursor(Configuration* config);
    Quote_Cursor(const Quote_Cursor& other);
    Quote_Cursor& operator=(const Quote_Cursor&) = delete;
    ~Quote_Cursor() override;

    [[nodiscard]] SharedImpl* clone() const override;
    bool operator!() const override;
    [[nodiscard]] String getName() const override;
    /// Empty beyond the last column.
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const override;
    [[nodiscard]] std::uint64_t getRowCount() const override;
    [[nodiscard]] unsigned getColumnCount() const override;

    /// False for a row beyond the table or in a block that cannot be read; a damaged block throws. Either way the
    /// table stays where it was.
    bool moveToRow(std::uint64_t row) override;
    /// Dates and times read as the decimal numbers YYYYMMDD and HHMMSS.
    [[nodiscard]] String getCellStr(unsigned column) const override;
    std::int64_t getCellInt(unsigned column, bool* ok) const override;
    /// Dates and times are the bytes of a `Date` and a `Time`.
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override;
    /// Leaves out cells without data. Throws `Bounds_Error` or `File_Cant_Read` where `moveToRow` answers false.
    bool forEach(std::uint64_t row, TableCursor::forEachCell* visitor) override;

    bool addColumn(const Configuration& field) override;
    bool addRow() override;
    bool setCell(unsigned column, std::int64_t value) override;
    bool setCell(unsigned column, const String& text) override;

private:
    bool loadBlockOf(std::uint64_t row);
    bool reportCell(std::uint64_t row, unsigned column, TableCursor::forEachCell* visitor) const;

    const QSharedDataPointer<Data> data_;
    std::unique_ptr<Block> block_;
    std::uint64_t blockStart_ = 0;  ///< the number of the loaded block's first row
    const Quote* quote_ = nullptr;  ///< the current row, inside `block_`
    // Of the current row. A move sets them, because copies on other threads may be reading this very object.
    Date date_;
    Time time_;
};

}  // namespace Ombix
