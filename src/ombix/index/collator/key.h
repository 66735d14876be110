#pragma once

#include <cstdint>

#include "ombix/base/export.h"

namespace Ombix {

/// A value of an index in one word. Only the index's collator knows what the word means. A key owns nothing: one that
/// refers to bytes elsewhere is valid as long as they are.
class OMBIX_EXPORT Key {
public:
    constexpr Key() = default;

private:
    friend class Collator;

    std::uint64_t word_ = 0;
};

}  // namespace Ombix
