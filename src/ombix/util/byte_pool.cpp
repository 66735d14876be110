/*
 * Hands out bytes from fixed-size pools and writes them to a file in the order of their
 * allocation. The bytes form stretches: a list of closed ones, and an open one that runs from
 * `openFrom` to `used` in the current pool. Moving to another pool, or giving a large request its
 * own block, closes the open stretch first, which keeps the list in order.
 */
#include "ombix/util/byte_pool.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "ombix/util/bits.h"

namespace Ombix {

namespace {

std::unique_ptr<unsigned char[]> allocatePool() {
    auto pool = std::make_unique_for_overwrite<unsigned char[]>(BytePool::kPoolBytes);
    BytePool::bytesAllocated.fetch_add(BytePool::kPoolBytes, std::memory_order_relaxed);
    return pool;
}

}  // namespace

constinit std::atomic<unsigned> BytePool::bytesAllocated{0};

BytePool::BytePool(outOfMemory* /*handler*/) {}

BytePool::BytePool(const BytePool& other) {
    for (const Block& pool : other.list_.pools) {
        std::copy_n(pool.get(), kPoolBytes, list_.pools.emplace_back(allocatePool()).get());
    }
}

BytePool& BytePool::operator=(const BytePool& other) {
    if (this != &other) {
        deleteAll();
        list_ = std::move(BytePool(other).list_);
        bytesAllocated = static_cast<unsigned>(list_.pools.size()) * kPoolBytes;
    }
    return *this;
}

BytePool& BytePool::operator=(BytePool&& other) noexcept {
    list_ = std::exchange(other.list_, {});
    return *this;
}

BytePool::~BytePool() {
    deleteAll();
}

void BytePool::PoolList::newPool() {
    // After clear() the old pools are still held, and are used again before another is allocated.
    if (poolsInUse == pools.size()) {
        pools.push_back(allocatePool());
    }
    current = pools[poolsInUse++].get();
    used = openFrom = 0;
}

Ref<unsigned char> BytePool::openStretch() const {
    return {list_.current ? list_.current + list_.openFrom : nullptr, list_.used - list_.openFrom};
}

void BytePool::closeStretch(Ref<unsigned char> stretch) {
    list_.closed.push_back(stretch);
    list_.closedBytes += stretch.length;
    list_.openFrom = list_.used;
}

unsigned char* BytePool::allocElsewhere(unsigned n) {
    closeStretch(openStretch());
    if (n < kPoolBytes) {
        list_.newPool();
        return alloc(n);
    }
    // The current pool stays in place: later small requests go on at `used`, in a new stretch that
    // follows this block.
    unsigned char* block = list_.ownBlocks.emplace_back(std::make_unique_for_overwrite<unsigned char[]>(n)).get();
    closeStretch({block, n});
    return block;
}

unsigned char* BytePool::alloc(unsigned n, unsigned alignment) {
    assert(bitsSet(alignment) == 1);
    // With 13 bytes used and an alignment of 8, three zeros bring `used` to 16. Padding stops at
    // the pool's end, since the next pool starts at offset 0.
    while (list_.used % alignment != 0 && list_.used < kPoolBytes) {
        list_.current[list_.used++] = 0;
    }
    return alloc(n);
}

Ref<unsigned char> BytePool::copy(Ref<unsigned char> bytes) {
    unsigned char* target = alloc(bytes.length);
    std::copy(bytes.begin(), bytes.end(), target);
    return {target, bytes.length};
}

void BytePool::clear() {
    list_.ownBlocks.clear();
    list_.closed.clear();
    list_.poolsInUse = list_.closedBytes = 0;
    list_.current = nullptr;
    // `used` at the pool's end keeps the aligned alloc from padding through the null `current`,
    // and the equal `openFrom` makes the open stretch empty.
    list_.used = list_.openFrom = kPoolBytes;
}

void BytePool::deleteAll() {
    list_ = PoolList();
    bytesAllocated.store(0, std::memory_order_relaxed);
}

bool BytePool::write(File* f) const {
    if (!f) {
        return false;
    }
    const auto writeStretch = [f](Ref<unsigned char> bytes) {
        return f->write(bytes.data, bytes.length) == bytes.length;
    };
    return std::all_of(list_.closed.begin(), list_.closed.end(), writeStretch) && writeStretch(openStretch());
}

}  // namespace Ombix
