#pragma once

// Reads from a stream whose window is all that may be read, where anything else is `File_Corrupt`.

#include "ombix/util/checked_io.h"
#include "ombix/util/file_bit_stream.h"

namespace Ombix {

/// The width of the numbers 0 to `count` - 1.
[[nodiscard]] constexpr unsigned indexBits(std::uint64_t count) {
    return count > 0 ? bitsNeeded64(count - 1) : 0;
}

template <class T = unsigned>
[[nodiscard]] T readField(FileBitStream* stream, unsigned width) {
    checkSound(width <= stream->bitsLeft(), stream->getFile());
    return width > 0 ? stream->getBits<T>(width) : T{0};
}

/// A field that chooses one of `count` things.
[[nodiscard]] inline unsigned readIndex(FileBitStream* stream, std::size_t count) {
    const unsigned index = readField(stream, indexBits(count));
    checkSound(index < count, stream->getFile());
    return index;
}

/// A var-int of at most `limit`.
[[nodiscard]] inline unsigned readVarUpTo(FileBitStream* stream, std::uint64_t limit = ~0U) {
    const auto value = stream->getVar<std::uint64_t>();
    checkSound(value <= limit && value <= ~0U, stream->getFile());
    return static_cast<unsigned>(value);
}

/// A var-int that counts the distinct things which follow it, each at least `bitsEach` long.
[[nodiscard]] inline unsigned readCount(FileBitStream* stream, unsigned bitsEach) {
    return readVarUpTo(stream, bitsEach > 0 ? stream->bitsLeft() / bitsEach : 1);
}

}  // namespace Ombix
