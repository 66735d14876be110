#pragma once

#include <cstdint>
#include <span>

namespace Ombix {

/// The number of set bits in `words`, with the processor's instruction if it has one.
[[nodiscard]] unsigned bitsSetIn(std::span<const std::uint64_t> words);

}  // namespace Ombix
