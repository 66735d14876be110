#include "ombix/data/table_cursor.h"

namespace Ombix {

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
