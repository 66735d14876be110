#include "ombix/util/recycling_allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>

#include <array>
#include <climits>
#include <thread>
#include <vector>

namespace Ombix {
namespace {

using Block = std::array<char, 4096>;
using Allocator = RecyclingAllocator<Block>;

/// A host's own cleanup, which gives its blocks back in the very last round of the cleanups after a thread.
class LateHost {
public:
    LateHost() { pthread_key_create(&key_, finish); }
    ~LateHost() { pthread_key_delete(key_); }

    void runThread() {
        std::thread([this] {
            for (int i = 0; i < kBlocks; ++i) {
                blocks_.push_back(Allocator().allocate(1));
            }
            pthread_setspecific(key_, this);
        }).join();
    }

private:
    static constexpr int kBlocks = 64;

    static void finish(void* self) {
        auto* host = static_cast<LateHost*>(self);
        if (++host->rounds_ < PTHREAD_DESTRUCTOR_ITERATIONS) {
            pthread_setspecific(host->key_, host);
            return;
        }
        for (Block* block : host->blocks_) {
            Allocator().deallocate(block, 1);
        }
        host->blocks_.clear();
    }

    pthread_key_t key_{};
    std::vector<Block*> blocks_;
    int rounds_ = 0;
};

TEST(RecyclingAllocator, AThreadThatFreesItsBlocksAsItEndsKeepsNone) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "Under the address sanitizer no block is kept, and it has its own accounts of memory.";
#endif
    // The library's cleanup is the older one, so it comes first in each round.
    Allocator().deallocate(Allocator().allocate(1), 1);
    LateHost host;
    const std::size_t before = mallinfo2().uordblks;
    host.runThread();
    EXPECT_LT(mallinfo2().uordblks, before + 16 * sizeof(Block));
}

}  // namespace
}  // namespace Ombix
