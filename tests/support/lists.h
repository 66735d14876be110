#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ombix/index/index_list.h"

namespace Ombix {

using Refs = std::vector<std::uint64_t>;

/// What `forEach` visits.
Refs refsOf(RefListCursor list, std::uint64_t from = 0, std::uint64_t count = 0);

/// A host's table, whose cells are plain bytes.
class MemoryTable : public TableCursor::Impl {
public:
    using Row = std::vector<std::optional<std::string>>;

    explicit MemoryTable(std::vector<Row> rows) : rows_(std::move(rows)) {}

    [[nodiscard]] SharedImpl* clone() const override { return new MemoryTable(*this); }
    bool operator!() const override { return false; }
    [[nodiscard]] String getName() const override { return {}; }
    [[nodiscard]] const Configuration getColumnConfig(unsigned) const override { return {}; }
    [[nodiscard]] std::uint64_t getRowCount() const override { return claimedRows.value_or(rows_.size()); }
    [[nodiscard]] unsigned getColumnCount() const override { return rows_.empty() ? 0 : rows_.front().size(); }
    bool moveToRow(std::uint64_t row) override { return (row_ = row) < rows_.size(); }
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override;
    [[nodiscard]] String getCellStr(unsigned) const override { return {}; }
    std::int64_t getCellInt(unsigned, bool*) const override { return 0; }
    bool forEach(std::uint64_t, TableCursor::forEachCell*) override { return false; }
    bool addColumn(const Configuration&) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned, std::int64_t) override { return false; }
    bool setCell(unsigned, const String&) override { return false; }

    std::optional<std::uint64_t> claimedRows;

private:
    std::vector<Row> rows_;
    std::uint64_t row_ = 0;
};

/// The cell of a 64-bit integer.
std::string cell(std::int64_t value);

/// An "index_list" with the files `name`.ii and `name`.id around the given "index" elements.
Configuration listConfig(const std::string& name, const std::string& indexes = "");

/// Builds and writes such a list, and opens it for reading.
std::unique_ptr<IndexList> makeList(const std::string& name, const std::string& indexes, TableCursor table);
std::unique_ptr<IndexList> makeList(const std::string& name, const std::string& indexes,
                                    std::vector<MemoryTable::Row> rows);

/// Every term of an index with its references, as in "A:0,2 B:1".
std::string dump(const Index& index);

inline String fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace Ombix
