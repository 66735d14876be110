#pragma once

#include "ombix/index/index_list.h"
#include "workload.h"

namespace Ombix::Bench {

/// Builds and writes a list, from opening the quote files until the list is on the disk.
void buildList(const Configuration& store, const Configuration& list);

[[nodiscard]] String queryText(const Query& query, const TableCursor& table);
[[nodiscard]] Digest visit(RefListCursor matches);
/// Reads numbers as numbers and texts as bytes.
[[nodiscard]] Digest readEveryCell(TableCursor& table);

}  // namespace Ombix::Bench
