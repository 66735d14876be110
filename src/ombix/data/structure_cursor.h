#pragma once

#include <cstdint>
#include <vector>

#include "ombix/base/shared_impl.h"
#include "ombix/data/configuration.h"

namespace Ombix {

/// Walks records that are trees of elements. A class tree lists the kinds of element, and any element may
/// have content.
///
/// Level 0 is outside any record, level 1 a record's root. Copies of a handle move independently. A handle without
/// implementation behaves as an exhausted cursor.
///
/// A visitor may copy, move or replace the handle that is being visited: the copy stays where it was taken, and the
/// visit goes on undisturbed.
class OMBIX_EXPORT SCursor : public Configurable {
public:
    /// What a step of the depth-first walk did.
    enum SStatus : int {
        STATUS_UP = 1,    ///< climbed one level; also the answer for good once the data is exhausted
        STATUS_DOWN = 2,  ///< entered a child, or a record from outside
        STATUS_NEXT = 3   ///< went on to a sibling, or to the root of the next record
    };

    /// What `move` and `getPosition` count in.
    enum Axis : int {
        AXIS_UNUSED_REL = 0,
        AXIS_UNUSED_ABS = 1,
        AXIS_RECORD_REL = 2,
        AXIS_RECORD_ABS = 3,
        AXIS_LEVEL_REL = 4,  ///< negative goes up
        AXIS_LEVEL_ABS = 5
    };

    /// One word that a caller attaches to an element kind.
    class OMBIX_EXPORT classTreeNodeInfo {
    public:
        classTreeNodeInfo(void* word = nullptr) : word_(word) {}

        classTreeNodeInfo& operator=(void* word) {
            word_ = word;
            return *this;
        }
        operator void*() const { return word_; }

    private:
        void* word_;
    };

    /// The visitor of `traverse`.
    struct OMBIX_EXPORT nodeDoThis {
        virtual ~nodeDoThis();
        /// `position` holds the record's number; `content` is null if the element has none. False ends the traversal.
        virtual bool onNode(std::vector<std::uint64_t>& position, Ref<unsigned char> content,
                            classTreeNodeInfo info) = 0;
    };

    /// The visitor of `classTreeTraverse`.
    class OMBIX_EXPORT classTreeDoThis {
    public:
        virtual ~classTreeDoThis();
        /// `name` is the tags from the root down, joined with "."; `path` the ids likewise. What is left in `*info`
        /// stays with the kind. False ends the visit.
        virtual bool onClassTreeNode(const String& name, const Configuration& config, std::vector<unsigned>* path,
                                     classTreeNodeInfo* info) = 0;
    };

    /// The store that a configuration names could not be opened; `why` tells the reason.
    class OMBIX_EXPORT cantOpen : public Exception {
    public:
        cantOpen(const String& name, const Configuration& config, const Exception& cause);
    };

    /// What a source of records implements. The operations are those of the handle.
    ///
    /// A source for `IndexList::build` needs `classTreeTraverse` and `traverse`; if the traversal reaches no element,
    /// the build also moves a clone on `AXIS_LEVEL_ABS`, to 0 and then to 1, to learn whether there are records.
    /// `Cull` never calls `traverse`. Besides what its own caller asks for, it uses `clone`, `next`, `getNodeConfig`,
    /// `getID`, `getClassTreeNodeInfo`, `getPosition` on `AXIS_LEVEL_ABS` and on `AXIS_RECORD_ABS` (with the count),
    /// and `move` on `AXIS_LEVEL_ABS` (to 0, to 1 and to the level it culls at) and on `AXIS_RECORD_ABS`.
    class OMBIX_EXPORT Impl : public SharedImpl {
    public:
        ~Impl() override;

        virtual SStatus getContent(std::int64_t* value) = 0;
        virtual SStatus getContent(String* text) = 0;
        virtual SStatus getContent(Ref<unsigned char>* bytes) = 0;
        virtual SStatus next() = 0;
        [[nodiscard]] virtual const Configuration& getNodeConfig() const = 0;
        [[nodiscard]] virtual unsigned getID() const = 0;
        virtual bool classTreeTraverse(classTreeDoThis* visitor) = 0;
        virtual classTreeNodeInfo getClassTreeNodeInfo() = 0;
        virtual bool getPosition(Axis axis, std::uint64_t* position, std::uint64_t* count) const = 0;
        virtual bool move(bool flag, const String& text, int number) = 0;
        virtual bool move(Axis axis, std::int64_t n) = 0;
        virtual bool traverse(nodeDoThis& visitor) = 0;
    };

    SCursor() = default;
    SCursor(Impl* impl) : impl_(impl) {}
    /// Opens the record store that a "store" element describes, or throws `cantOpen`.
    SCursor(const Configuration& config);
    /// Copying and assigning share the implementation and leave the configuration behind.
    SCursor(const SCursor& other);
    SCursor& operator=(const SCursor& other);
    ~SCursor();

    /// Each delivers the current element's content and then steps as `next` does. No content is 0, the empty text or
    /// a null range. The bytes belong to the cursor and last until the next call.
    SStatus getContent(std::int64_t* value);
    SStatus getContent(String* text);
    SStatus getContent(Ref<unsigned char>* bytes);
    /// One step of the walk over all elements of all records. Climbing takes a step for each level.
    SStatus next();

    /// The description of the current element's kind. The reference lies in the cursor: it holds while this handle
    /// lives and is used through const operations only. Copy the `Configuration` to keep it longer.
    [[nodiscard]] const Configuration& getNodeConfig() const;
    /// The number of the current element's kind among the kinds with the same parent.
    [[nodiscard]] unsigned getID() const;
    /// The word that a `classTreeDoThis` left with the current element's kind.
    classTreeNodeInfo getClassTreeNodeInfo();
    /// Visits every kind, a parent before its children. False if the visitor stopped it.
    bool classTreeTraverse(classTreeDoThis* visitor);

    /// On the record axes the record number and the number of records, on the level axes the level and all ones.
    /// Either pointer may be null. A record store counts its records at a record's root, on level 1, only: outside a
    /// record, before the first step and after a climb out, it gives 0 and 1, and deeper in a record it answers false
    /// and writes nothing. A culled cursor gives the number of its records on any level, and writes the position only
    /// on the level that it culls at.
    bool getPosition(Axis axis, std::uint64_t* position, std::uint64_t* count) const;
    /// True if the move was made. Records are changed at level 1 only; a level move down takes `next` steps.
    bool move(Axis axis, std::int64_t n);
    /// Not offered by any cursor: false.
    bool move(bool flag, const String& text, int number);
    /// Visits the current element's subtree, or from level 0 all records. False if the visitor stopped it.
    bool traverse(nodeDoThis& visitor);

    /// The implementation for changing, which is then this handle's own.
    Impl* impl() { return impl_.data(); }
    [[nodiscard]] const Impl* impl() const { return impl_.constData(); }
    [[nodiscard]] const Impl* constImpl() const { return impl_.constData(); }

private:
    SharedPointer<Impl> impl_;
};

}  // namespace Ombix
