#pragma once

#include <atomic>

#include "ombix/base/export.h"

namespace Ombix {

/// The number of handles that hold an implementation. It belongs to the object, not to its value: a copy starts at 0
/// and assignment leaves it alone.
class OMBIX_EXPORT _impl_ref {
public:
    _impl_ref() = default;
    _impl_ref(const _impl_ref& /*other*/) {}
    _impl_ref& operator=(const _impl_ref& /*other*/) { return *this; }

private:
    friend class SharedVoidPointer;

    std::atomic<int> holders_{0};
    int visits_ = 0;  ///< the holders that are a `Visit`
};

/// The base of every implementation behind a handle.
class OMBIX_EXPORT SharedImpl : public _impl_ref {
public:
    SharedImpl() = default;
    SharedImpl(const SharedImpl&) = default;
    SharedImpl& operator=(const SharedImpl&) = default;
    virtual ~SharedImpl() = 0;

    /// A new copy of the same dynamic type. One that cannot be copied answers null, and then stays shared.
    [[nodiscard]] virtual SharedImpl* clone() const = 0;

    /// Exercises the counting. Prints nothing.
    static void test();
};

/// The counted pointer inside every handle. Its `void*` is always the address of a `SharedImpl`.
class OMBIX_EXPORT SharedVoidPointer {
public:
    template <class T>
    class Visit;

    SharedVoidPointer() = default;
    SharedVoidPointer(void* impl);
    SharedVoidPointer(const SharedVoidPointer& other) : SharedVoidPointer(other.forCopy()) {}
    ~SharedVoidPointer();

    SharedVoidPointer& operator=(const SharedVoidPointer& other) {
        if (this != &other) {
            reset(other.forCopy());
        }
        return *this;
    }
    SharedVoidPointer& operator=(void* impl) {
        reset(static_cast<SharedImpl*>(impl));
        return *this;
    }

    /// The number of holders, or -1 if nothing is held.
    [[nodiscard]] int getRefCount() const { return d ? d->holders_.load(std::memory_order_acquire) : -1; }
    bool operator!() const { return !d; }

    [[nodiscard]] const void* constData() const { return d; }
    [[nodiscard]] const void* data() const { return d; }
    /// The implementation for changing: one that has other holders is cloned first.
    void* data() {
        if (getRefCount() > 1) {
            detach();
        }
        return d;
    }

private:
    void reset(SharedImpl* impl) {
        if (impl != d) {
            replace(impl);
        }
    }
    void replace(SharedImpl* impl);
    void detach();
    /// What a copy of this pointer holds.
    [[nodiscard]] SharedImpl* forCopy() const;

    SharedImpl* d = nullptr;
};

/// `SharedVoidPointer` for implementations of type T.
template <class T>
class OMBIX_EXPORT SharedPointer : public SharedVoidPointer {
public:
    SharedPointer() = default;
    SharedPointer(T* impl) : SharedVoidPointer(static_cast<SharedImpl*>(impl)) {}

    SharedPointer& operator=(T* impl) {
        SharedVoidPointer::operator=(static_cast<SharedImpl*>(impl));
        return *this;
    }

    [[nodiscard]] const T* constData() const {
        return static_cast<const T*>(static_cast<const SharedImpl*>(SharedVoidPointer::constData()));
    }
    [[nodiscard]] const T* data() const { return constData(); }
    T* data() { return static_cast<T*>(static_cast<SharedImpl*>(SharedVoidPointer::data())); }
};

/// Holds a handle's implementation while that calls a host's visitor, who may do anything to the handle.
///
/// The implementation goes on changing without the handle's knowledge, so a copy that is taken meanwhile gets its clone
/// at once. The visit itself is no reason for the handle to clone.
template <class T>
class SharedVoidPointer::Visit {
public:
    /// `handle` must not be empty.
    explicit Visit(SharedPointer<T>& handle) : impl_(handle.data()), holder_(impl_) { ++holder_.d->visits_; }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;
    ~Visit() { --holder_.d->visits_; }

    [[nodiscard]] T* get() const { return impl_; }

private:
    T* impl_;
    SharedPointer<T> holder_;
};

}  // namespace Ombix
