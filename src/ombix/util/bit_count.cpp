#include "ombix/util/bit_count.h"

namespace Ombix {

namespace {

[[gnu::always_inline]] inline unsigned sumOfCounts(std::span<const std::uint64_t> words) {
    unsigned count = 0;
    for (const std::uint64_t word : words) {
        count += __builtin_popcountll(word);
    }
    return count;
}

}  // namespace

#ifdef __x86_64__

// The library is built for any x86-64, so the loop is compiled twice and chosen at run time.
[[gnu::target("popcnt")]] static unsigned sumByInstruction(std::span<const std::uint64_t> words) {
    return sumOfCounts(words);
}

unsigned bitsSetIn(std::span<const std::uint64_t> words) {
    return __builtin_cpu_supports("popcnt") ? sumByInstruction(words) : sumOfCounts(words);
}

#else

unsigned bitsSetIn(std::span<const std::uint64_t> words) {
    return sumOfCounts(words);
}

#endif

}  // namespace Ombix
