#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Ombix {

class outOfMemory;

/// Hands out items of one type from large segments. Items are never freed one by one, and never destroyed.
template <class T>
class SegmentPool {
public:
    static constexpr unsigned kItemsPerSegment = 65536;

    explicit SegmentPool(outOfMemory* /*handler*/ = nullptr, unsigned itemsPerSegment = kItemsPerSegment,
                         unsigned itemSize = sizeof(T))
        : itemsPerSegment_(itemsPerSegment), itemSize_(itemSize), used_(itemsPerSegment) {}

    /// Sees to it that the next `alloc` cannot fail.
    void reserve() {
        if (used_ == itemsPerSegment_ && segmentsInUse_ == segments_.size()) [[unlikely]] {
            segments_.push_back(std::make_unique_for_overwrite<std::byte[]>(itemsPerSegment_ * itemSize_));
        }
    }

    /// Room for one item.
    void* alloc() {
        if (used_ == itemsPerSegment_) [[unlikely]] {
            reserve();
            ++segmentsInUse_;
            used_ = 0;
        }
        return segments_[segmentsInUse_ - 1].get() + used_++ * itemSize_;
    }

    template <class... Arguments>
    T* create(Arguments... arguments) {
        static_assert(std::is_trivially_destructible_v<T>);
        return new (alloc()) T(arguments...);
    }

    /// Forgets every item and keeps the segments for reuse.
    void rewind() {
        segmentsInUse_ = 0;
        used_ = itemsPerSegment_;
    }

    /// Forgets every item and frees the segments.
    void clear() {
        segments_.clear();
        rewind();
    }

    /// The items in use.
    [[nodiscard]] std::uint64_t size() const { return segmentsInUse_ * itemsPerSegment_ + used_ - itemsPerSegment_; }

private:
    std::size_t itemsPerSegment_;
    std::size_t itemSize_;
    std::size_t used_;  ///< items taken from the current segment
    std::size_t segmentsInUse_ = 0;
    std::vector<std::unique_ptr<std::byte[]>> segments_;
};

}  // namespace Ombix
