#include <new>

#include "ombix/capi/boundary.h"

using namespace Ombix;

namespace {

constexpr const char* outOfMemoryText = "bad allocation";

Ombix_Error orOutOfMemory(AnyException* error) {
    return handleOf(error ? error : outOfMemoryError());
}

template <class Read>
std::uint16_t* textOf(const AnyException* error, Read read) {
    return orNull([&] { return error ? newUtf16Copy(!*error ? String(outOfMemoryText) : read(*error)) : nullptr; });
}

}  // namespace

Ombix_Error OMBIX_CALL Ombix_Error_Copy(Ombix_Error error) {
    if (!error) {
        return nullptr;
    }
    const AnyException& original = *pointerOf(error);
    return orOutOfMemory(!original ? nullptr : new (std::nothrow) AnyException(original));
}

void OMBIX_CALL Ombix_Error_Destroy(Ombix_Error error) {
    if (pointerOf(error) != outOfMemoryError()) {
        delete pointerOf(error);
    }
}

const char* OMBIX_CALL Ombix_Error_What(Ombix_Error error) {
    return error ? pointerOf(error)->what() : nullptr;
}

Ombix_Error OMBIX_CALL Ombix_Error_Why(Ombix_Error error) {
    return error ? orOutOfMemory(new (std::nothrow) AnyException(pointerOf(error)->why())) : nullptr;
}

uint16_t* OMBIX_CALL Ombix_Error_getMessage(Ombix_Error error, const uint16_t* templ) {
    return textOf(pointerOf(error), [&](const AnyException& object) { return object.getMessage(templ); });
}

uint16_t* OMBIX_CALL Ombix_Error_getTemplate(Ombix_Error error) {
    return textOf(pointerOf(error), [](const AnyException& object) { return object.getTemplate(); });
}
