#pragma once

#include <array>
#include <memory>

#include "ombix/util/system_file.h"

namespace Ombix {

/// Allocates single objects, and keeps some that were freed for the same thread's next request.
///
/// A query takes many bitmap pages and frees them all at once. The C library would hand that memory back to the system
/// and fault it in again for the next query, which can cost more than the query itself.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() = default;
    template <class Other>
    RecyclingAllocator(const RecyclingAllocator<Other>& /*other*/) {}

    T* allocate(std::size_t n) {
        if (n == 1 && spares_.count > 0) {
            return spares_.objects[--spares_.count];
        }
        // Before the thread's first object is out: one that it frees only as it ends, in the last round of the
        // cleanups that follow a thread, would otherwise arm a cleanup that may never come.
        if (!spares_.hasCleanup) [[unlikely]] {
            spares_.hasCleanup = true;
            static const ThreadExitHook cleanup(freeSpares);
            spares_.capacity = cleanup.arm() ? kMaxSpares : 0;
        }
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* object, std::size_t n) {
        if (n == 1 && spares_.count < spares_.capacity) {
            spares_.objects[spares_.count++] = object;
            return;
        }
        std::allocator<T>().deallocate(object, n);
    }

    bool operator==(const RecyclingAllocator&) const = default;

private:
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::size_t kMaxSpares = 0;  // so that a use after free is seen
#else
    static constexpr std::size_t kMaxSpares = 256;
#endif

    /// It has no destructor, so objects that die after the thread's cleanup still find it.
    struct Spares {
        std::array<T*, kMaxSpares> objects{};
        std::size_t count = 0;
        std::size_t capacity = 0;
        bool hasCleanup = false;
    };

    static void freeSpares(void* /*unused*/) {
        for (spares_.capacity = 0; spares_.count > 0;) {
            std::allocator<T>().deallocate(spares_.objects[--spares_.count], 1);
        }
    }

    static inline thread_local constinit Spares spares_;
};

}  // namespace Ombix
