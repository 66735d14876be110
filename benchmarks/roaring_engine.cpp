/*
 * Answers the queries with bitmaps of row numbers, one for each value that occurs in a column. The
 * constructor reads the whole table once, and after that queries need neither the table nor the
 * disk. A query looks up the bitmaps for each condition, unites them, combines the outcome with
 * that of the earlier conditions and feeds the remaining rows to a digest.
 */
#include "roaring_engine.h"

#include <unordered_map>

#include "ombix/util/bits.h"

namespace Ombix::Bench {

RoaringEngine::RoaringEngine(TableCursor table) {
    // Hash maps make the lookup for each cell cheap while the rows are read. The bitmaps then move
    // to ordered maps, which ranges need.
    std::array<std::unordered_map<std::uint64_t, Bitmap>, kColumnCount> bitmaps;
    for (std::uint32_t row = 0; table.moveToRow(row); ++row) {
        for (unsigned column = 0; column < kColumnCount; ++column) {
            const Ref<unsigned char> text = isText(column) ? table.getCellBytes(column) : Ref<unsigned char>();
            // A text without data gets no bitmap, so such a row matches no value of that column.
            if (isText(column) && !text.data) {
                continue;
            }
            Bitmap& bitmap =
                bitmaps[column][text.data ? loadPartialWord(text.data, text.length) : table.getCellInt(column)];
            if (!bitmap) {
                bitmap.reset(roaring_bitmap_create());
            }
            roaring_bitmap_add(bitmap.get(), row);
        }
    }
    for (unsigned column = 0; column < kColumnCount; ++column) {
        for (auto& [value, bitmap] : bitmaps[column]) {
            // Done after the last row has been added, when the runs in a bitmap are final.
            roaring_bitmap_run_optimize(bitmap.get());
            columns_[column].emplace(value, std::move(bitmap));
        }
    }
}

std::uint64_t RoaringEngine::bytes() const {
    std::uint64_t total = 0;
    for (const auto& column : columns_) {
        for (const auto& [value, bitmap] : column) {
            total += roaring_bitmap_portable_size_in_bytes(bitmap.get());
        }
    }
    return total;
}

std::vector<const roaring_bitmap_t*> RoaringEngine::lookUp(const Condition& condition) const {
    const auto keyOf = [&](const std::string& value) -> std::uint64_t {
        return isText(condition.column)
                   ? loadPartialWord(reinterpret_cast<const unsigned char*>(value.data()), value.size())
                   : std::stoull(value);
    };
    const auto& column = columns_[condition.column];
    std::vector<const roaring_bitmap_t*> found;
    const auto addRange = [&](const std::string& low, const std::string& high) {
        // From the first key not below `low` to the first above `high`, so both ends are included.
        // With `low` equal to `high` this finds one bitmap or none.
        for (auto it = column.lower_bound(keyOf(low)), end = column.upper_bound(keyOf(high)); it != end; ++it) {
            found.push_back(it->second.get());
        }
    };
    if (condition.kind == Condition::Between) {
        addRange(condition.values[0], condition.values[1]);
    } else {
        for (const std::string& value : condition.values) {
            addRange(value, value);
        }
    }
    return found;
}

Digest RoaringEngine::run(const Query& query) const {
    // Owns the bitmaps made on the way. The raw pointers stay valid when the vector grows, because
    // only the owners move.
    std::vector<Bitmap> made;
    const roaring_bitmap_t* result = nullptr;
    for (const Condition& condition : query.conditions) {
        std::vector<const roaring_bitmap_t*> found = lookUp(condition);
        // A single bitmap is used where it lies.
        const roaring_bitmap_t* rows =
            found.size() == 1 ? found[0] : made.emplace_back(roaring_bitmap_or_many(found.size(), found.data())).get();
        const auto combine = condition.kind == Condition::IsNot ? roaring_bitmap_andnot : roaring_bitmap_and;
        // The first condition is taken as it is, so an `IsNot` has to follow another condition,
        // from whose rows it is subtracted.
        result = result ? made.emplace_back(combine(result, rows)).get() : rows;
    }
    Digest rows;
    const auto visit = [](std::uint32_t row, void* digest) {
        static_cast<Digest*>(digest)->add(row);
        return true;
    };
    roaring_iterate(result, visit, &rows);
    return rows;
}

}  // namespace Ombix::Bench
