/*
 * Checks copy on write: holders share one counted object until one of them asks for it through
 * data(), while constData() only reads.
 */
#include "ombix/base/shared_impl.h"

#include <gtest/gtest.h>

namespace Ombix {
namespace {

struct Node : SharedImpl {
    [[nodiscard]] SharedImpl* clone() const override { return new Node(*this); }

    int value = 0;
    SharedPointer<Node> next;
};

TEST(SharedPointer, ClonesOnlyWhatIsSharedAndAboutToChange) {
    SharedPointer<Node> first;
    EXPECT_EQ(first.getRefCount(), -1);
    EXPECT_EQ(first.data(), nullptr);

    first = new Node;
    const Node* original = first.constData();
    EXPECT_EQ(first.data(), original);
    SharedPointer<Node> second = first;
    EXPECT_EQ(second.constData(), original);
    EXPECT_EQ(first.getRefCount(), 2);

    // The object has two holders, so second gets a clone with a count of 1 and first keeps the
    // value 0.
    second.data()->value = 7;
    EXPECT_EQ(first.constData()->value, 0);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(second.getRefCount(), 1);
}

TEST(SharedPointer, CanMoveOnToWhatOnlyItsOldImplementationHeld) {
    SharedPointer<Node> head(new Node);
    head.data()->next = new Node;
    head.data()->next.data()->value = 7;
    // The pointer assigned lies inside the node that this assignment releases, so the new node
    // must be held before the old one goes.
    head = head.constData()->next;
    EXPECT_EQ(head.constData()->value, 7);
    EXPECT_EQ(head.getRefCount(), 1);
}

TEST(SharedImpl, AssignmentLeavesTheHoldersAlone) {
    SharedPointer<Node> target(new Node);
    const SharedPointer<Node> source(new Node);
    // The source's count is now 4, and the assignment must not carry it over to the target.
    const std::vector<SharedPointer<Node>> others(3, source);
    *target.data() = *source.constData();
    EXPECT_EQ(target.getRefCount(), 1);
}

TEST(SharedImpl, SelfTestPrintsNothing) {
    testing::internal::CaptureStdout();
    SharedImpl::test();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace Ombix
