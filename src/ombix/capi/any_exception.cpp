/*
 * Wraps a caught exception in a heap object that answers for its text and causes. The queries
 * prefer the library exception and fall back to the standard text. When allocation fails, one
 * shared empty error is returned instead.
 */
#include "ombix/capi/any_exception.h"

#include <array>
#include <new>

namespace Ombix {

namespace {

template <class Error>
AnyException* wrap(const Error& error) noexcept {
    try {
        return new AnyException(error);
    } catch (const std::bad_alloc&) {
        return outOfMemoryError();
    }
}

}  // namespace

const char* AnyException::what() const noexcept {
    if (!!current_) {
        return current_.what();
    }
    // Null, not emptiness, marks the empty error: a standard exception whose text is "" still
    // counts as one.
    return standardText_.isNull() ? nullptr : standardText_.constData();
}

String AnyException::getTemplate() const {
    return !current_ ? String(what()) : current_.getTemplate();
}

String AnyException::getMessage(const String& templ) const {
    return !current_ ? String(what()) : current_.getMessage(templ);
}

Exception AnyException::why() {
    // Past the last cause `current_` is empty and `what` gives null, which ends a walk along the
    // chain. An error without a library exception is not written to, so the shared one stays
    // unchanged.
    if (!!current_) {
        current_ = current_.why();
    }
    return current_;
}

AnyException* outOfMemoryError() noexcept {
    // Not a static object, which would be gone before a host's own static destructors are done with it.
    alignas(AnyException) static std::array<std::byte, sizeof(AnyException)> storage;
    static auto* const error = new (storage.data()) AnyException;
    return error;
}

AnyException* wrapException(const Exception& error) noexcept {
    return wrap(error);
}

AnyException* wrapStdException(const std::exception& error) noexcept {
    return dynamic_cast<const std::bad_alloc*>(&error) ? outOfMemoryError() : wrap(error);
}

}  // namespace Ombix
