#pragma once

// Functions in the manner of ombix.h that the shared library does not export.

#include "ombix/data/table_cursor.h"
#include "ombix/index/reflist/ref_list_cursor.h"
#include "ombix/ombix.h"

extern "C" {

/// As `Ombix_IndexList_Eval`, over a single index.
Ombix_Error OMBIX_CALL Ombix_Index_Eval(Ombix_Index index, const uint16_t* query, uint64_t docCount,
                                        Ombix_RefListCursor* matches);

/// As `Ombix_IndexList_openIndexNum`, by the index's full tag. An unknown tag gives an empty index and leaves `number`
/// alone, which may also be null.
Ombix_Error OMBIX_CALL Ombix_IndexList_openIndex(Ombix_IndexList list, const uint16_t* const* tag, uint32_t* number,
                                                 const uint16_t* config, Ombix_Index* index);

/// A cell of the current row as a number. `isInteger` may be null.
Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellInt(Ombix_TableCursor table, uint32_t column, bool* isInteger,
                                                    int64_t* value);
}

namespace Ombix {

/// Appends the rows of `table` that a window of `list` names to an initialised result, without counting them.
Ombix_Error OMBIX_CALL fillResult(RefListCursor list, TableCursor table, std::uint64_t from, std::uint64_t count,
                                  Ombix_Result* result);

}  // namespace Ombix
