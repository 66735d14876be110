#pragma once

#include <concepts>
#include <cstdint>

namespace Ombix {

/// Consecutive references.
struct Run {
    [[nodiscard]] std::uint64_t end() const { return start + length; }

    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

/// Runs that are never empty, in ascending order and without overlap. Neighbours may touch.
template <class T>
concept RunSource = requires(T source, Run& run) {
    { source.next(run) } -> std::same_as<bool>;
};

}  // namespace Ombix
