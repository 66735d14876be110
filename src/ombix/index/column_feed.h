#pragma once

#include "ombix/data/table_cursor.h"

namespace Ombix {

/// The raw values that a table's column gives its index.
///
/// They are the cells' bytes, except where a date or time column feeds an index of the same type: those keys are the
/// numbers YYYYMMDD and HHMMSS, and the bytes of such cells are packed another way.
class ColumnFeed {
public:
    ColumnFeed(const TableCursor& table, unsigned column, const Configuration& index) : column_(column) {
        const String type = index.getValue("type");
        givesNumber_ = (type == "date" || type == "time") && table.getColumnConfig(column).getValue("type") == type;
    }

    /// The value in the table's current row, valid until the next call or move. Null if the cell has no data.
    Ref<unsigned char> read(const TableCursor& table) {
        if (givesNumber_) {
            bool hasNumber = false;
            number_ = table.getCellInt(column_, &hasNumber);
            if (hasNumber) {
                return bytesOf(number_);
            }
        }
        return table.getCellBytes(column_);
    }

private:
    unsigned column_;
    bool givesNumber_;
    std::int64_t number_ = 0;
};

}  // namespace Ombix
