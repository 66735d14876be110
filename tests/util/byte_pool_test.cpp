/*
 * Checks that a BytePool hands out places that stay put, uses its memory again after clear, and
 * writes its contents in the order of allocation.
 */
#include "ombix/util/byte_pool.h"

#include "support/scratch.h"

namespace Ombix {
namespace {

using BytePoolTest = InScratchDirectory;

TEST_F(BytePoolTest, NeverHandsOutThePoolsLastByte) {
    BytePool pool;
    unsigned char* start = pool.alloc(3);
    EXPECT_EQ(pool.alloc(2, 8), start + 8);
    // The start of the second block is rounded up from 3 to 8 and its two bytes end at 10, so this
    // one ends at 65535. That leaves a single byte, which the next alloc may not give out.
    EXPECT_EQ(pool.alloc(65525), start + 10);
    EXPECT_NE(pool.alloc(1), start + 65535);
}

TEST_F(BytePoolTest, ReusesItsPoolsAfterClear) {
    BytePool pool;
    // Two blocks of 40000 do not fit into one pool, so the three need a pool each.
    const auto fill = [&] { return std::vector{pool.alloc(40000), pool.alloc(40000), pool.alloc(40000)}; };
    pool.deleteAll();
    const auto first = fill();
    pool.clear();
    EXPECT_EQ(fill(), first);
    EXPECT_EQ(BytePool::bytesAllocated, 3 * BytePool::kPoolBytes);
}

TEST_F(BytePoolTest, BytesStayPutWhenThePoolMoves) {
    std::vector<BytePool> pools(2);
    const Ref<unsigned char> bytes = pools[1].copy(asBytes("kept"));
    pools.resize(100);
    // Shifts pools[1] down to pools[0], after the resize may already have moved it.
    pools.erase(pools.begin());
    ASSERT_EQ(pools[0].size(), 4);
    EXPECT_EQ(asStd(bytes), "kept");
}

TEST_F(BytePoolTest, WritesAllocationsOfAnySizeBackToBack) {
    BytePool pool;
    std::string expected;
    char letter = 'a';
    for (const unsigned length : {40000, 30000, 65536, 5, 0, 200000, 65535, 7}) {
        const std::string bytes(length, letter++);
        pool.copy(asBytes(bytes));
        expected += bytes;
    }
    File file;
    ASSERT_TRUE(file.open("pools", File::SequentialWriteNew) && pool.write(&file) && file.close());
    EXPECT_EQ(pool.size(), expected.size());
    EXPECT_TRUE(readFile("pools") == expected);
}

}  // namespace
}  // namespace Ombix
