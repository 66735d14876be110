#pragma once

#include "ombix/util/file.h"

namespace Ombix {

/// Looks for disagreements between a table and its indexes, and reports progress and mismatches on standard output.
///
/// `file` holds a configuration with both the "store" and the "index_list" element. About the root of `n` terms of
/// each index are followed to their rows (all terms if `n` is 0); then the first `n` rows, and one in each hundredth
/// of the rest, are looked up in the indexes.
OMBIX_EXPORT void testIndexes(File* file, unsigned n);

}  // namespace Ombix
