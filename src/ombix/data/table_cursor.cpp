#include "ombix/data/table_cursor.h"

#include "ombix/index/reflist/ref_list_cursor.h"

namespace Ombix {

namespace {

/// Has a table report the row that each reference names.
class rlc_for_each_ref final : public RefListCursor::forEachRef {
public:
    rlc_for_each_ref(TableCursor::Impl* table, TableCursor::forEachCell* visitor) : table_(table), visitor_(visitor) {}

    bool onRef(const std::uint64_t* refs, unsigned /*n*/) override { return table_->forEach(*refs, visitor_); }

private:
    TableCursor::Impl* table_;
    TableCursor::forEachCell* visitor_;
};

/// A list that names a row past the table's last one fails, whatever the table would say of that row, and wherever
/// the visit would stop.
void checkRowsExist(const RefListCursor& list, std::uint64_t rowCount) {
    const std::uint64_t count = list.getCount();
    if (count == 0) {
        return;
    }
    RefListCursor last = list;
    last.move(static_cast<std::int64_t>(count - 1), false);
    if (*last >= rowCount) {
        throw Bounds_Error(static_cast<std::int64_t>(*last), static_cast<std::int64_t>(rowCount) - 1);
    }
}

}  // namespace

TableCursor::forEachCell::~forEachCell() = default;

TableCursor::Impl::~Impl() = default;

TableCursor::cantOpen::cantOpen(const String& name, const Configuration& config, const Exception& cause)
    : Exception("Can't open Table Cursor (\"%1\") from configuration \"%2\".", cause) {
    addParam(name);
    addParam(config.toString());
}

TableCursor::TableCursor(const TableCursor& other) : Configurable(Configuration()), impl_(other.impl_) {}

TableCursor& TableCursor::operator=(const TableCursor& other) {
    impl_ = other.impl_;
    return *this;
}

TableCursor::~TableCursor() = default;

String TableCursor::getName() const {
    return !impl_ ? String() : constImpl()->getName();
}

const Configuration TableCursor::getColumnConfig(unsigned column) const {
    return !impl_ ? Configuration() : constImpl()->getColumnConfig(column);
}

bool TableCursor::forEach(forEachCell* visitor, RefListCursor* list, std::uint64_t from, std::uint64_t count) {
    if (!impl_) {
        return false;
    }
    const SharedVoidPointer::Visit<Impl> visit(impl_);
    // With a second holder, a visitor that moves this handle moves a clone and not the row that is being reported.
    const SharedPointer<Impl> holder(visit.get());
    checkRowsExist(*list, visit.get()->getRowCount());
    rlc_for_each_ref rows(visit.get(), visitor);
    return list->forEach(&rows, from, count);
}

bool TableCursor::addColumn(const Configuration& field) {
    return !!impl_ && impl()->addColumn(field);
}

bool TableCursor::addRow() {
    return !!impl_ && impl()->addRow();
}

bool TableCursor::setCell(unsigned column, std::int64_t value) {
    return !!impl_ && impl()->setCell(column, value);
}

bool TableCursor::setCell(unsigned column, String text) {
    return !!impl_ && impl()->setCell(column, text);
}

}  // namespace Ombix
