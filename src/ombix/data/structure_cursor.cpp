/*
 * Forwards the calls of a cursor handle to an implementation that copies of the handle share, and
 * gives fixed answers when there is none. Calls that change something first ask `constImpl`
 * whether an implementation exists, and only then use `impl`, which may clone a shared one.
 */
#include "ombix/data/structure_cursor.h"

#include "ombix/data/step_down.h"

namespace Ombix {

namespace {

template <class Content>
SCursor::SStatus contentOf(SCursor::Impl* impl, Content* content) {
    // An empty handle overwrites the caller's variable, so no earlier value can be mistaken for
    // content.
    if (!impl) {
        *content = Content();
        return SCursor::STATUS_UP;
    }
    return impl->getContent(content);
}

}  // namespace

SCursor::nodeDoThis::~nodeDoThis() = default;
SCursor::classTreeDoThis::~classTreeDoThis() = default;
SCursor::Impl::~Impl() = default;

SCursor::cantOpen::cantOpen(const String& name, const Configuration& config, const Exception& cause)
    : Exception(R"(Can't open SCursor ("%1") from configuration "%2".)", cause) {
    addParam(name);
    addParam(config.toString());
}

// The copy shares the implementation, but its `Configurable` base starts with an empty
// configuration and not with that of `other`.
SCursor::SCursor(const SCursor& other) : Configurable(Configuration()), impl_(other.impl_) {}

SCursor& SCursor::operator=(const SCursor& other) {
    impl_ = other.impl_;
    return *this;
}

SCursor::~SCursor() = default;

SCursor::SStatus SCursor::getContent(std::int64_t* value) {
    return contentOf(impl(), value);
}

SCursor::SStatus SCursor::getContent(String* text) {
    return contentOf(impl(), text);
}

SCursor::SStatus SCursor::getContent(Ref<unsigned char>* bytes) {
    return contentOf(impl(), bytes);
}

// An empty handle answers `STATUS_UP`, so a loop that runs until then ends at once.
SCursor::SStatus SCursor::next() {
    return constImpl() ? impl()->next() : STATUS_UP;
}

const Configuration& SCursor::getNodeConfig() const {
    if (!impl()) {
        // Never destroyed, so that a host's static destructors may still ask.
        static const Configuration* const none = new Configuration();
        return *none;
    }
    return impl()->getNodeConfig();
}

unsigned SCursor::getID() const {
    return impl() ? impl()->getID() : 0;
}

SCursor::classTreeNodeInfo SCursor::getClassTreeNodeInfo() {
    // Reading a word changes nothing, so it needs no clone.
    return constImpl() ? const_cast<Impl*>(constImpl())->getClassTreeNodeInfo() : classTreeNodeInfo();
}

bool SCursor::classTreeTraverse(classTreeDoThis* visitor) {
    // The temporary `Visit` lives until the end of the full expression, and so for the whole
    // traversal.
    return !constImpl() || SharedVoidPointer::Visit<Impl>(impl_).get()->classTreeTraverse(visitor);
}

// Without an implementation the answer is false, and `position` and `count` are left as they were.
bool SCursor::getPosition(Axis axis, std::uint64_t* position, std::uint64_t* count) const {
    return impl() && impl()->getPosition(axis, position, count);
}

bool SCursor::move(Axis axis, std::int64_t n) {
    return constImpl() && impl()->move(axis, n);
}

bool SCursor::move(bool flag, const String& text, int number) {
    return constImpl() && impl()->move(flag, text, number);
}

bool SCursor::traverse(nodeDoThis& visitor) {
    if (!impl_) {
        return true;
    }
    const SharedVoidPointer::Visit<Impl> visit(impl_);
    // With a second holder, a visitor that moves this handle moves a clone and not the walk under its feet.
    const SharedPointer<Impl> holder(visit.get());
    return visit.get()->traverse(visitor);
}

// Calls `next` until it has gone down `levels` times. Only `STATUS_DOWN` counts, so with 2 levels
// the answers down, sideways, down take three calls and succeed. The first `STATUS_UP` gives false
// and leaves the cursor where that step took it. Zero or negative levels succeed without a move.
bool stepDown(SCursor::Impl& cursor, std::int64_t levels) {
    while (levels > 0) {
        const SCursor::SStatus status = cursor.next();
        if (status == SCursor::STATUS_UP) {
            return false;
        }
        levels -= status == SCursor::STATUS_DOWN;
    }
    return true;
}

}  // namespace Ombix
