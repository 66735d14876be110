#pragma once

#include <cstdint>

#include "ombix/data/configuration.h"

namespace Ombix {

/// The "size" of an "index" element, in bytes.
[[nodiscard]] std::int64_t keySizeOf(const Configuration& config);

}  // namespace Ombix
