#pragma once

#include "ombix/data/structure_cursor.h"
#include "ombix/data/table_cursor.h"
#include "ombix/index/reflist/ref_list_cursor.h"

namespace Ombix {

// A culled source shows only the records or rows whose numbers `list` holds, and numbers them by their position in it.
// It keeps its own handles on both. A list that comes from an index list must not outlive that.

/// `level` is the level of a record's root: 1.
///
/// The step that climbs out of a record's last child lands on the root of the next listed record, and answers
/// `STATUS_UP`; after the last listed record it lands on level 0. `traverse` is not offered, and answers false.
[[nodiscard]] OMBIX_EXPORT SCursor Cull(SCursor cursor, RefListCursor list, unsigned level);

/// `forEach` is not offered, and answers false.
[[nodiscard]] OMBIX_EXPORT TableCursor Cull(TableCursor table, RefListCursor list);

}  // namespace Ombix
