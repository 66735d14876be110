#pragma once

#include "ombix/index/collator/internal_collator.h"

namespace Ombix {

/// The collator for an "index" element's "type": "string", "signed", "unsigned", "date" or "time". Integers have 32
/// bits if "size" is 4 or less, else 64. Throws `Collator::CantCreate` for any other type.
[[nodiscard]] OMBIX_EXPORT SharedPointer<internalCollator> createCollator(const Configuration& config);

}  // namespace Ombix
