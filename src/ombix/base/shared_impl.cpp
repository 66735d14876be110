/*
 * Keeps the holder count behind shared handles and clones on write. Storing a pointer counts the
 * new object up and the old one down, and the last holder to let go deletes it. Cloning happens
 * before a change, or when a copy is taken during a visit.
 */
#include "ombix/base/shared_impl.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Ombix {

namespace {

struct testSharedImpl final : SharedImpl {
    [[nodiscard]] SharedImpl* clone() const override { return new testSharedImpl(*this); }

    std::array<std::uint32_t, 100> payload{};
};

}  // namespace

SharedImpl::~SharedImpl() = default;

void SharedImpl::test() {
    const SharedPointer<testSharedImpl> first(new testSharedImpl);
    SharedPointer<testSharedImpl> second(new testSharedImpl);
    second = first;
}

SharedVoidPointer::SharedVoidPointer(void* impl) {
    reset(static_cast<SharedImpl*>(impl));
}

SharedVoidPointer::~SharedVoidPointer() {
    reset(nullptr);
}

void SharedVoidPointer::replace(SharedImpl* impl) {
    // Counted up first: the old implementation may be the only other holder of the new one.
    if (impl) {
        ++impl->holders_;
    }
    SharedImpl* old = std::exchange(d, impl);
    if (old && --old->holders_ == 0) {
        delete old;
    }
}

void SharedVoidPointer::detach() {
    // Visits are not rivals: one handle plus its visit gives 2 - 1 = 1, so nothing is cloned. A
    // null clone leaves the object shared.
    if (SharedImpl* copy = d->holders_ - d->visits_ > 1 ? d->clone() : nullptr) {
        replace(copy);
    }
}

SharedImpl* SharedVoidPointer::forCopy() const {
    // The clone has no holders yet; the caller's `reset` counts the first.
    SharedImpl* copy = d && d->visits_ > 0 ? d->clone() : nullptr;
    return copy ? copy : d;
}

}  // namespace Ombix
