#include "ombix/data/table_cursor.h"

#include "ombix/index/reflist/bitmap_list.h"
#include "ombix/index/reflist/gap_list.h"

namespace Ombix {

namespace {

void throwPastRows(std::uint64_t row, std::uint64_t rowCount) {
    throw Bounds_Error(static_cast<std::int64_t>(row), static_cast<std::int64_t>(rowCount) - 1);
}

/// Has a table report the row that each reference names, and never one that it lacks.
class rlc_for_each_ref final : public RefListCursor::forEachRef {
public:
    rlc_for_each_ref(TableCursor::Impl* table, TableCursor::forEachCell* visitor, std::uint64_t rowCount)
        : table_(table), visitor_(visitor), rowCount_(rowCount) {}

    bool onRef(const std::uint64_t* refs, unsigned /*n*/) override {
        if (*refs >= rowCount_) [[unlikely]] {
            throwPastRows(*refs, rowCount_);
        }
        return table_->forEach(*refs, visitor_);
    }

private:
    TableCursor::Impl* table_;
    TableCursor::forEachCell* visitor_;
    std::uint64_t rowCount_;
};

/// What a list can tell of its last reference without reading itself through: no reference is at or above it.
std::uint64_t limitOf(const RefListCursor& list) {
    const RefListCursor::Impl* impl = list.constImpl();
    if (const auto* stored = dynamic_cast<const RLC_Index*>(impl)) {
        return stored->getLimit();
    }
    if (const auto* bitmap = dynamic_cast<const RLC_Bitmap*>(impl)) {
        return bitmap->getLimit();
    }
    return impl ? kNoRef : 0;
}

/// A list that names a row past the table's last one fails, whatever the table would say of that row, and wherever
/// the visit would stop. Only a list that cannot tell that its references lie below the row count is read through.
void checkRowsExist(const RefListCursor& list, std::uint64_t rowCount) {
    if (limitOf(list) <= rowCount) {
        return;
    }
    const std::uint64_t count = list.getCount();
    if (count == 0) {
        return;
    }
    RefListCursor last = list;
    last.move(static_cast<std::int64_t>(count - 1), false);
    if (*last >= rowCount) {
        throwPastRows(*last, rowCount);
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
    // Asked once, so that the check and the visit hold the list against the same count.
    const std::uint64_t rowCount = visit.get()->getRowCount();
    checkRowsExist(*list, rowCount);
    rlc_for_each_ref rows(visit.get(), visitor, rowCount);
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
