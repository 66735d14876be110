#pragma once

#include "ombix/index/index_list.h"
#include "workload.h"

namespace Ombix::Bench {

/// Builds and writes a list, from opening the quote files until the list is on the disk.
void buildList(const Configuration& store, const Configuration& list);

[[nodiscard]] String queryText(const Query& query, const TableCursor& table);
/// `length` "or" over short ranges of the time of day, each within the first or the second operand of the one before.
[[nodiscard]] String rangeChainText(unsigned length, bool nestsRight, const TableCursor& table);

[[nodiscard]] Digest visit(RefListCursor& matches, std::uint64_t from, std::uint64_t count);
[[nodiscard]] inline Digest visit(RefListCursor matches) {
    return visit(matches, 0, 0);
}
/// Reads numbers as numbers and texts as bytes.
[[nodiscard]] Digest readEveryCell(TableCursor& table);

}  // namespace Ombix::Bench
