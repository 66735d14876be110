#pragma once

#include "ombix/data/table_cursor.h"
#include "ombix/index/index_list.h"
#include "ombix/ombix.h"

namespace Ombix {

/// Evaluates `query` over `list` and copies the matching rows of `table` into new pages: at most `count` rows (0 for
/// all), leaving out the first `from` matches. The caller releases the pages with `Ombix_Result_Destroy`.
///
/// Throws what the evaluation and the table throw, and `Bounds_Error` for a cell that is larger than a page or lies
/// beyond the table's columns. There is then nothing to release.
[[nodiscard]] OMBIX_EXPORT Ombix_Result searchListTable(const IndexList& list, TableCursor& table, String query,
                                                        std::uint64_t from, std::uint64_t count);

/// The same over a single index.
[[nodiscard]] OMBIX_EXPORT Ombix_Result searchTable(const Index& index, TableCursor& table, String query,
                                                    std::uint64_t from, std::uint64_t count);

}  // namespace Ombix
