/*
 * Checks a tree whose handles are cursors: copies share the nodes but keep their own positions,
 * and moving to a place that does not exist creates it. The tests build a small tree, visit it,
 * write it to a file and read it back.
 */
#include "ombix/data/class_tree.h"

#include "ombix/data/xml.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using Tree = classTreeNode<int>;

/// r, with the children: a (with the child b), one without a tag, c.
Tree smallTree() {
    Tree root;
    root.setConfig("<k tag='r'/>");
    Tree node = root;
    // Going down to child 2 also makes children 0 and 1, and child 1 never gets a tag.
    node.down(2);
    node.setConfig("<k tag='c'/>");
    node.moveTo(0);
    node.setConfig("<k tag='a' type='&lt;'/>");
    node.down(0);
    node.setConfig("<k tag='b'/>");
    return root;
}

struct Names : Tree::doThis {
    bool onNamedNode(const String& name, const String& /*xml*/, int* /*info*/) override {
        seen.push_back(asStd(name) + testing::PrintToString(path));
        return true;
    }
    // Stops the visit at the second node.
    bool onNodeInfo(int* /*info*/) override { return ++calls < 2; }

    std::vector<std::string> seen;
    int calls = 0;
};

class ClassTree : public InScratchDirectory {
protected:
    ClassTree() { file_.open("tree", File::RandomWriteNew); }

    File file_;
};

TEST_F(ClassTree, TagsFindOrAppendNodesThatNeverMove) {
    Tree node;
    node.downToTag("x");
    EXPECT_EQ(node.getId(), 1);
    node.setConfig("<k tag='x'/>");
    const int* info = node.getInfo();
    node.moveToTag("y");
    EXPECT_EQ(node.getId(), 2);
    // This adds many siblings, and the last gets a second x. The first x must still be the one
    // found, at its old address.
    node.moveTo(100);
    node.setConfig("<k tag='x'/>");
    node.up();
    EXPECT_EQ(node.getDepth(), 0);
    node.downToTag("x");
    EXPECT_EQ(node.getInfo(), info);
}

TEST_F(ClassTree, VisitsParentsFirstUntilTold) {
    Names names;
    EXPECT_TRUE(smallTree().traverseNamed(&names));
    // The child without a tag goes by its parent's name, and only the path tells them apart.
    EXPECT_THAT(names.seen,
                testing::ElementsAre("r{ 0 }", "r.a{ 0, 0 }", "r.a.b{ 0, 0, 0 }", "r{ 0, 1 }", "r.c{ 0, 2 }"));
    EXPECT_FALSE(smallTree().traverse(&names));
    EXPECT_EQ(names.calls, 2);
}

TEST_F(ClassTree, ReadsBackAsWritten) {
    smallTree().write(&file_, 1);
    file_.seek(0);
    const Tree read(&file_);
    EXPECT_TRUE(smallTree() == read);
    Tree child = read;
    child.down(1);
    // Reading gives the untagged node this tag, yet the trees compare equal.
    EXPECT_EQ(child.get().config.getTag(), "_placeholder_");
    // The new child also belongs to read, since both share their nodes.
    child.down(0);
    EXPECT_FALSE(smallTree() == read);
}

TEST_F(ClassTree, WhatCouldNotBeReadIsNotWritten) {
    Tree wide;
    wide.down(2000);
    EXPECT_THROW(wide.write(&file_, 0), File_Cant_Write);
    Tree deep;
    while (deep.getDepth() + 1 < kMaxConfigurationDepth) {
        deep.down(0);
    }
    EXPECT_THROW(deep.write(&file_, 0), File_Cant_Write);
    // Neither refused tree has left anything that can be read back.
    EXPECT_THROW(Tree{&file_}, File_Corrupt);
}

}  // namespace
}  // namespace Ombix
