#pragma once

#include <memory>

#include "ombix/data/compress/codec.h"
#include "ombix/util/byte_pool.h"

namespace Ombix {

/// The encoder for a "field" element of type "string", "unsigned" or "signed"; null for any other element.
/// Texts wait in `pool` until they are written.
[[nodiscard]] std::unique_ptr<encode> makeEncoder(const Configuration& field, BytePool* pool);

/// The decoder for such an element. The texts it reads last until `pool` is cleared.
[[nodiscard]] std::unique_ptr<decode> makeDecoder(const Configuration& field, BytePool* pool);

}  // namespace Ombix
