/*
 * Flattens the records of a class tree cursor into table rows. The constructor walks the class
 * tree once and leaves a column number in the word of each kind, which `readRow` later uses to
 * send each step's content to its column. `moveToRow` collects a whole row into the columns, and
 * the getters answer from that copy without touching the cursor. A cell is one run of bytes plus a
 * list of slots that point into it.
 */
#include "ombix/data/store/store_table.h"

namespace Ombix {

namespace {

// All ones, because 0 is the number of the first column.
constexpr std::uintptr_t kNoColumn = ~std::uintptr_t{0};
// Has static storage, so that a `Ref` to its bytes stays valid after the call that made it.
constexpr std::int64_t kZero = 0;

}  // namespace

/// Makes the columns, and leaves the number of each as the word of its kind.
class Table_From_SCursor::init_node final : public SCursor::classTreeDoThis {
public:
    explicit init_node(std::vector<column>* columns) : columns_(columns) {}

    bool onClassTreeNode(const String& /*name*/, const Configuration& config, std::vector<unsigned>* /*path*/,
                         SCursor::classTreeNodeInfo* info) override {
        const String type = config.getValue("type");
        const bool isColumn = type == "string" || type == "unsigned" || type == "signed";
        *info = std::bit_cast<void*>(isColumn ? columns_->size() : kNoColumn);
        // The size was taken before this push, so it is the index that the new column gets.
        if (isColumn) {
            columns_->push_back({config, type == "string", {}, {}, false});
        }
        return true;
    }

private:
    std::vector<column>* columns_;
};

Table_From_SCursor::Table_From_SCursor(const Configuration& config) : cursor_(config) {
    if (const QString delimiter = config.getValue("delim"); !delimiter.isEmpty()) {
        delimiter_ = delimiter.front().unicode();
    }
    init_node makeColumns(&columns_);
    cursor_.classTreeTraverse(&makeColumns);
}

// NOLINTNEXTLINE(readability-const-return-type)
const Configuration Table_From_SCursor::getColumnConfig(unsigned col) const {
    return col < columns_.size() ? columns_[col].config : Configuration();
}

// Asking for the current row again succeeds without a reload. A row beyond the end answers false
// and leaves the current one in place.
bool Table_From_SCursor::moveToRow(std::uint64_t row) {
    if (row >= getRowCount() || row == row_) {
        return row == row_;
    }
    const std::optional<std::uint64_t> previous = row_;
    clearRow();
    try {
        cursor_.loadRecord(row);
        readRow();
    } catch (...) {
        clearRow();
        // `clearRow` has already emptied `row_`, so this call really reloads the old row instead
        // of taking it for current. It also finds no previous row of its own, which ends the
        // recursion after one level.
        if (previous) {
            moveToRow(*previous);
        }
        throw;
    }
    // Set only after the whole record is read, so a row that is half collected never counts as
    // current.
    row_ = row;
    return true;
}

void Table_From_SCursor::clearRow() {
    row_.reset();
    rowBytes_ = 0;
    for (column& cell : columns_) {
        cell.bytes.clear();
        cell.values.clear();
        cell.hasValue = false;
    }
}

void Table_From_SCursor::readRow() {
    std::uintptr_t last = 0;
    while (const auto step = cursor_.readStep()) {
        const auto col = std::bit_cast<std::uintptr_t>(static_cast<void*>(cursor_.getClassTreeNodeInfo()));
        if (col == kNoColumn) {
            continue;
        }
        // An integer element that begins without content counts as 0.
        if (step->content.data || (!columns_[col].isText && step->status != SCursor::STATUS_UP)) {
            // Fills the columns passed over with absent slots: after column 1, a value for column
            // 4 first gives one to 2 and 3. A step back, say from 4 to 2, fills nothing and starts
            // a new pass from there.
            while (++last < col) {
                addSlot(columns_[last], {});
            }
            // A zero made here has a length of eight bytes and so is present, unlike the absent
            // slots above.
            addSlot(columns_[col], step->content.data ? step->content : bytesOf(kZero));
            last = col;
        }
    }
}

// Charges the slot itself and at least eight bytes for its value, so that rows of empty or absent
// values reach the limit too. The check comes before anything is stored, and the limit also keeps
// offsets within `unsigned`.
void Table_From_SCursor::addSlot(column& cell, Ref<unsigned char> value) {
    rowBytes_ += sizeof(column::Slot) + std::max<std::size_t>(value.length, sizeof kZero);
    if (rowBytes_ > kMaxRowBytes) {
        throw Bounds_Error(static_cast<std::int64_t>(rowBytes_), kMaxRowBytes);
    }
    // Joins on the number of slots and not on the bytes, so an absent text still gets its
    // delimiter. The values a, absent and b become "a,,b", with offsets 0, 2 and 3.
    if (cell.isText && !cell.values.empty()) {
        cell.bytes.push_back(static_cast<unsigned char>(QChar(delimiter_).toLatin1()));
    }
    cell.values.push_back({static_cast<unsigned>(cell.bytes.size()), value.length});
    cell.hasValue = cell.hasValue || value.length != 0;
    // An absent integer is stored as eight zero bytes while its slot keeps length 0. Slot i of an
    // integer column therefore begins at byte 8 * i.
    const Ref<unsigned char> stored = value.data || cell.isText ? value : bytesOf(kZero);
    cell.bytes.insert(cell.bytes.end(), stored.begin(), stored.end());
}

String Table_From_SCursor::getCellStr(unsigned col) const {
    if (!hasValue(col)) {
        return {};
    }
    QString text;
    for (unsigned i = 0; i < getValueCount(col); ++i) {
        if (i > 0) {
            text += QLatin1Char(static_cast<char>(delimiter_));
        }
        text += getValueStr(col, i);
    }
    return text;
}

// With no slots the index wraps to the largest `unsigned`, which `getValueBytes` refuses; the
// answer is then 0 and `ok` is false.
std::int64_t Table_From_SCursor::getCellInt(unsigned col, bool* ok) const {
    return getValueInt(col, getValueCount(col) - 1, ok);
}

Ref<unsigned char> Table_From_SCursor::getCellBytes(unsigned col) const {
    if (!hasValue(col)) {
        return {};
    }
    return {columns_[col].bytes.data(), static_cast<unsigned>(columns_[col].bytes.size())};
}

unsigned Table_From_SCursor::getValueCount(unsigned col) const {
    return col < columns_.size() ? static_cast<unsigned>(columns_[col].values.size()) : 0;
}

String Table_From_SCursor::getValueStr(unsigned col, unsigned i) const {
    const Ref<unsigned char> bytes = getValueBytes(col, i);
    if (!bytes.data) {
        return {};
    }
    return columns_[col].isText ? fromTerminatedLatin1(bytes) : String().setNum(loadAs<std::int64_t>(bytes.data));
}

std::int64_t Table_From_SCursor::getValueInt(unsigned col, unsigned i, bool* ok) const {
    const Ref<unsigned char> bytes = getValueBytes(col, i);
    const bool isInteger = bytes.data && !columns_[col].isText;
    if (ok) {
        *ok = isInteger;
    }
    return isInteger ? loadAs<std::int64_t>(bytes.data) : 0;
}

// The one range check behind the value getters. A column that does not exist has a count of 0, so
// the first test keeps the second from indexing it.
Ref<unsigned char> Table_From_SCursor::getValueBytes(unsigned col, unsigned i) const {
    if (i >= getValueCount(col) || columns_[col].values[i].length == 0) {
        return {};
    }
    const column& cell = columns_[col];
    return {cell.bytes.data() + cell.values[i].offset, cell.values[i].length};
}

}  // namespace Ombix
