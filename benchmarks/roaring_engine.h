#pragma once

#include <roaring/roaring.h>

#include <array>
#include <map>
#include <memory>

#include "ombix/data/table_cursor.h"
#include "workload.h"

namespace Ombix::Bench {

/// A run-optimised CRoaring bitmap in memory for each value of each column.
class RoaringEngine {
public:
    explicit RoaringEngine(TableCursor table);

    /// What the bitmaps would take in a file.
    [[nodiscard]] std::uint64_t bytes() const;
    [[nodiscard]] Digest run(const Query& query) const;

private:
    struct Free {
        void operator()(roaring_bitmap_t* bitmap) const { roaring_bitmap_free(bitmap); }
    };
    using Bitmap = std::unique_ptr<roaring_bitmap_t, Free>;

    /// The bitmaps of the values that a condition names.
    [[nodiscard]] std::vector<const roaring_bitmap_t*> lookUp(const Condition& condition) const;

    /// Texts are keyed by their bytes as a number; those of the quotes are short enough.
    std::array<std::map<std::uint64_t, Bitmap>, kColumnCount> columns_;
};

}  // namespace Ombix::Bench
