#pragma once

#include <cassert>
#include <cstdint>

namespace Ombix {

/// Bytes that are used up as they are read.
class byteRange {
public:
    constexpr byteRange(const unsigned char* bytes, unsigned length) : bytes_(bytes), len(length) {}

    [[nodiscard]] constexpr bool atEnd() const { return len == 0; }
    constexpr unsigned char next() {
        assert(len);
        --len;
        return *bytes_++;
    }

private:
    const unsigned char* bytes_;
    unsigned len;
};

/// FNV-1, which multiplies before it mixes a byte in. Stored text columns depend on the exact values.
template <class Word>
[[nodiscard]] constexpr Word fnv1(byteRange bytes, Word basis, Word prime) {
    Word hash = basis;
    while (!bytes.atEnd()) {
        hash = (hash * prime) ^ bytes.next();
    }
    return hash;
}

[[nodiscard]] constexpr std::uint32_t fnvHash(byteRange bytes) {
    return fnv1<std::uint32_t>(bytes, 0x811c9dc5, 0x01000193);
}

[[nodiscard]] constexpr std::uint64_t fnvHash64(byteRange bytes) {
    return fnv1<std::uint64_t>(bytes, 0xcbf29ce484222325, 0x100000001b3);
}

}  // namespace Ombix
