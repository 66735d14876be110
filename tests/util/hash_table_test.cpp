/*
 * Pins down the table's growth, duplicate handling and probing with keys that are their own
 * hashes, then checks the FNV hashes against known values.
 */
#include "ombix/util/hash_table.h"

#include "ombix/util/fnv_hash.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

struct Entry {
    struct Hashing {
        static std::uint32_t hash(const Entry& entry) { return entry.key; }
        static bool equal(const Entry& a, const Entry& b) { return a.key == b.key; }
    };
    // Zero marks a free slot, so every inserted value must be non-zero.
    [[nodiscard]] bool isEmpty() const { return value == 0; }

    unsigned key = 0;
    unsigned value = 0;
};

TEST(HashTable, GrowsAtTheLoadLimitAndKeepsTheFirstOfEqualEntries) {
    EXPECT_EQ(HashTable<Entry>({}, 52).entries().size(), 64U);
    EXPECT_EQ(HashTable<Entry>({}, 53).entries().size(), 128U);

    HashTable<Entry> table;
    for (unsigned n = 1; n <= 103; ++n) {
        // Multiples of 64 share their low six bits, so they all collide in a 64-slot table.
        table.insert({n * 64, n});
        EXPECT_EQ(table.entries().size(), n <= 52 ? 64U : 128U) << n;
    }
    for (unsigned n = 1; n <= 103; ++n) {
        EXPECT_EQ(table.insert({n * 64, 999}).value, n);
    }
    EXPECT_EQ(table.size(), 103U);
    EXPECT_TRUE(table.find({1}).isEmpty());
}

TEST(HashTable, StepsByTheOddFormOfTheNextHashBits) {
    HashTable<Entry> table;
    table.insert({62, 1});
    // 318 also starts at slot 62; its next bits, 4, become step 5, wrapping 67 to slot 3.
    EXPECT_EQ(&table.insert({4 * 64 + 62, 2}), &table.entries()[(62 + 5) % 64]);
}

TEST(FnvHash, MultipliesBeforeItMixes) {
    EXPECT_EQ(fnvHash({asBytes("foobar").data, 6}), 0x31f0b262U);
    EXPECT_EQ(fnvHash64({asBytes("foobar").data, 6}), 0x340d8765a4dda9c2U);
}

}  // namespace
}  // namespace Ombix
