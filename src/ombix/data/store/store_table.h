#pragma once

#include "ombix/data/store/std_cursor.h"
#include "ombix/data/table_cursor.h"

namespace Ombix {

/// A record store as a table: a row for each record, a column for each kind of type "string", "unsigned" or "signed".
///
/// A cell has a slot for each value that the record has of that kind, and an absent slot wherever the record passes
/// over the column on its way to a later one. Texts are joined with the first character of "delim", or a comma.
class Table_From_SCursor final : public TableCursor::Impl {
public:
    /// A few bits of a file can stand for a long text, so `moveToRow` throws `Bounds_Error` beyond this.
    static constexpr std::size_t kMaxRowBytes = std::size_t{1} << 28;

    explicit Table_From_SCursor(const Configuration& config);

    [[nodiscard]] SharedImpl* clone() const override { return new Table_From_SCursor(*this); }
    bool operator!() const override { return columns_.empty(); }
    [[nodiscard]] String getName() const override { return {}; }
    [[nodiscard]] const Configuration getColumnConfig(unsigned col) const override;
    [[nodiscard]] std::uint64_t getRowCount() const override { return cursor_.getRecordCount(); }
    [[nodiscard]] unsigned getColumnCount() const override { return static_cast<unsigned>(columns_.size()); }
    /// If this throws, the row that was current stays current; if there was none, there is none.
    bool moveToRow(std::uint64_t row) override;

    [[nodiscard]] String getCellStr(unsigned col) const override;
    /// The last slot's value.
    std::int64_t getCellInt(unsigned col, bool* ok) const override;
    /// Of an integer column eight bytes a slot, which are 0 for an absent one. Valid until the next move.
    /// A cell whose slots are all absent has no data: no bytes, and the empty text.
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned col) const override;

    // The slots of a cell, one by one.
    [[nodiscard]] unsigned getValueCount(unsigned col) const;
    [[nodiscard]] String getValueStr(unsigned col, unsigned i) const;
    std::int64_t getValueInt(unsigned col, unsigned i, bool* ok) const;
    [[nodiscard]] Ref<unsigned char> getValueBytes(unsigned col, unsigned i) const;

    // Not offered.
    bool addColumn(const Configuration& /*field*/) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned /*col*/, std::int64_t /*value*/) override { return false; }
    bool setCell(unsigned /*col*/, const String& /*text*/) override { return false; }
    bool forEach(std::uint64_t /*row*/, TableCursor::forEachCell* /*visitor*/) override { return false; }

private:
    struct column {
        struct Slot {
            unsigned offset;
            unsigned length;  ///< 0 if absent
        };

        Configuration config;
        bool isText;
        std::vector<unsigned char> bytes;  ///< as `getCellBytes` gives them
        std::vector<Slot> values;
        bool hasValue = false;  ///< whether a slot is present
    };

    class init_node;

    [[nodiscard]] bool hasValue(unsigned col) const { return col < columns_.size() && columns_[col].hasValue; }
    void clearRow();
    void readRow();
    void addSlot(column& cell, Ref<unsigned char> value);

    stdCursor<std_ct_info> cursor_;
    char16_t delimiter_ = u',';
    std::vector<column> columns_;
    std::optional<std::uint64_t> row_;
    std::size_t rowBytes_ = 0;
};

}  // namespace Ombix
