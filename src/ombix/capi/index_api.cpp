#include "ombix/capi/boundary.h"
#include "ombix/capi/unexported.h"
#include "ombix/index/index.h"

using namespace Ombix;

Ombix_Error OMBIX_CALL Ombix_Index_Create(const uint16_t* config, Ombix_Index* index) {
    return deliver(index, "index", [&] { return handleOf(new Index(Configuration(config))); });
}

void OMBIX_CALL Ombix_Index_Destroy(Ombix_Index index) {
    delete pointerOf(index);
}

Ombix_Error OMBIX_CALL Ombix_Index_getConfig(Ombix_Index index, uint16_t** config) {
    return deliver(config, "config", [&] { return newUtf16Copy(objectOf(index).getConfig().toString()); });
}

Ombix_Error OMBIX_CALL Ombix_Index_isEmpty(Ombix_Index index, unsigned char* empty) {
    return deliver(empty, "empty", [&] { return !index || !objectOf(index); });
}

Ombix_Error OMBIX_CALL Ombix_Index_getTermCount(Ombix_Index index, uint64_t* count) {
    return deliver(count, "count", [&] { return objectOf(index).getTermCount(); });
}

Ombix_Error OMBIX_CALL Ombix_Index_getTerms(Ombix_Index index, uint64_t from, uint64_t count, int unused,
                                            Ombix_Result* result) {
    return guarded([&] { objectOf(index).getTerms(from, count, isTrue(unused), &required(result, "result")); });
}

Ombix_Error OMBIX_CALL Ombix_Index_Eval(Ombix_Index index, const uint16_t* query, uint64_t docCount,
                                        Ombix_RefListCursor* matches) {
    return deliver(matches, "matches",
                   [&] { return handleOf(new RefListCursor(objectOf(index).eval(String(query), docCount))); });
}
