#pragma once

// What every C function does at the boundary: handles become objects, and exceptions become error handles.

#include <cstdint>

#include "ombix/capi/any_exception.h"
#include "ombix/ombix.h"

namespace Ombix {

class Index;
class IndexList;
class RefListCursor;
class TableCursor;

/// A C caller passed null where a handle or a place for the answer is needed.
class Null_Argument : public Exception {
public:
    explicit Null_Argument(const char* name);
};

template <class T>
T& required(T* argument, const char* name) {
    if (!argument) {
        throw Null_Argument(name);
    }
    return *argument;
}

// A handle is its object's address.
inline AnyException* pointerOf(Ombix_Error error) {
    return reinterpret_cast<AnyException*>(error);
}
inline Index* pointerOf(Ombix_Index index) {
    return reinterpret_cast<Index*>(index);
}
inline IndexList* pointerOf(Ombix_IndexList list) {
    return reinterpret_cast<IndexList*>(list);
}
inline RefListCursor* pointerOf(Ombix_RefListCursor list) {
    return reinterpret_cast<RefListCursor*>(list);
}
inline TableCursor* pointerOf(Ombix_TableCursor table) {
    return reinterpret_cast<TableCursor*>(table);
}

inline Ombix_Error handleOf(AnyException* error) {
    return reinterpret_cast<Ombix_Error>(error);
}
inline Ombix_Index handleOf(Index* index) {
    return reinterpret_cast<Ombix_Index>(index);
}
inline Ombix_IndexList handleOf(IndexList* list) {
    return reinterpret_cast<Ombix_IndexList>(list);
}
inline Ombix_RefListCursor handleOf(RefListCursor* list) {
    return reinterpret_cast<Ombix_RefListCursor>(list);
}
inline Ombix_TableCursor handleOf(TableCursor* table) {
    return reinterpret_cast<Ombix_TableCursor>(table);
}

inline Index& objectOf(Ombix_Index index) {
    return required(pointerOf(index), "index");
}
inline IndexList& objectOf(Ombix_IndexList list) {
    return required(pointerOf(list), "list");
}
inline RefListCursor& objectOf(Ombix_RefListCursor list) {
    return required(pointerOf(list), "list");
}
inline TableCursor& objectOf(Ombix_TableCursor table) {
    return required(pointerOf(table), "table");
}

/// Callers that declare the argument as one byte leave the rest of it undefined.
inline bool isTrue(int argument) {
    return (argument & 0xFF) != 0;
}

/// A terminated copy of `text`, for `Ombix_String_Destroy` to release.
[[nodiscard]] std::uint16_t* newUtf16Copy(const String& text);

/// The error handle for the exception that is being handled.
[[nodiscard]] Ombix_Error currentError() noexcept;

/// Runs `work`, and returns the handle of what it throws.
template <class Work>
Ombix_Error guarded(Work work) noexcept {
    try {
        work();
        return nullptr;
    } catch (...) {
        return currentError();
    }
}

/// Stores what `work` returns through the argument `out`. Without a place for it, the work is not even begun.
template <class Out, class Work>
Ombix_Error deliver(Out* out, const char* name, Work work) noexcept {
    return guarded([&] {
        Out& place = required(out, name);
        place = work();
    });
}

/// For the functions that have no error handle to return: the pointer that `work` returns, or null if it throws.
template <class Work>
auto orNull(Work work) noexcept -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Ombix
