#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ombix/util/file.h"

namespace Ombix {

/// The pools accept a handler for exhausted memory and never call it: they throw `std::bad_alloc`.
class outOfMemory;

/// An arena for small byte strings, carved from 64 KB pools and given up all at once.
class OMBIX_EXPORT BytePool {
public:
    static constexpr unsigned kPoolBytes = 65536;

    /// A statistic over all pool sets: the bytes of the pools allocated since any of them ran `deleteAll`.
    static std::atomic<unsigned> bytesAllocated;

    explicit BytePool(outOfMemory* handler = nullptr);
    /// The copy has pools of its own with the same bytes, and nothing allocated from them.
    BytePool(const BytePool& other);
    BytePool& operator=(const BytePool& other);
    /// The bytes that were handed out stay put, and belong to the target from then on.
    BytePool(BytePool&& other) noexcept { swap(other); }
    BytePool& operator=(BytePool&& other) noexcept;
    ~BytePool();

    /// `n` bytes that stay put until `clear`. A request of `kPoolBytes` or more gets a block of its own.
    unsigned char* alloc(unsigned n) {
        if (n >= kPoolBytes - list_.used) [[unlikely]] {
            return allocElsewhere(n);
        }
        list_.used += n;
        return list_.current + list_.used - n;
    }
    /// The same at a multiple of `alignment`, a power of two, from the start of the pool.
    unsigned char* alloc(unsigned n, unsigned alignment);
    /// A copy of `bytes` in the pool.
    Ref<unsigned char> copy(Ref<unsigned char> bytes);

    /// Forgets every allocation and keeps the pools for reuse.
    void clear();
    /// Forgets every allocation and frees the pools.
    void deleteAll();
    void swap(BytePool& other) noexcept { std::swap(list_, other.list_); }

    /// The bytes handed out since the last `clear`.
    [[nodiscard]] std::uint64_t size() const { return list_.closedBytes + openStretch().length; }
    /// Writes those bytes back to back, in the order of their allocation.
    bool write(File* f) const;

private:
    using Block = std::unique_ptr<unsigned char[]>;

    struct PoolList {
        /// Leaves the current pool for the next one, which may be a kept one.
        void newPool();

        std::vector<Block> pools;
        std::vector<Block> ownBlocks;
        std::size_t poolsInUse = 0;
        unsigned char* current = nullptr;
        unsigned used = kPoolBytes;

        // What was handed out: the closed stretches, then the current pool from `openFrom` to `used`.
        std::vector<Ref<unsigned char>> closed;
        std::uint64_t closedBytes = 0;
        unsigned openFrom = kPoolBytes;
    };

    unsigned char* allocElsewhere(unsigned n);
    [[nodiscard]] Ref<unsigned char> openStretch() const;
    void closeStretch(Ref<unsigned char> stretch);

    PoolList list_;
};

}  // namespace Ombix
