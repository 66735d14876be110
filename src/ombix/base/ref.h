#pragma once

namespace Ombix {

/// A range of units that someone else owns. A null `data` means "no value", which differs from an empty value.
template <class T>
struct Ref {
    constexpr Ref() = default;
    constexpr Ref(const T* first, unsigned units) : data(first), length(units) {}

    [[nodiscard]] constexpr const T* begin() const { return data; }
    [[nodiscard]] constexpr const T* end() const { return data + length; }

    const T* data = nullptr;
    unsigned length = 0;
};

/// A caller's output buffer. Whoever fills it writes at most `capacity` units and returns how many.
template <class T>
struct Buf {
    constexpr Buf(T* storage, unsigned units) : data(storage), capacity(units) {}

    T* data;
    unsigned capacity;
};

/// The first `length` bytes of `value` as it lies in memory.
template <class T>
[[nodiscard]] Ref<unsigned char> bytesOf(const T& value, unsigned length = sizeof(T)) {
    return {reinterpret_cast<const unsigned char*>(&value), length};
}

}  // namespace Ombix
