#include "ombix/capi/boundary.h"
#include "ombix/capi/unexported.h"
#include "ombix/index/index_list.h"

using namespace Ombix;

Ombix_Error OMBIX_CALL Ombix_IndexList_Create(const uint16_t* config, int writable, Ombix_IndexList* list) {
    return deliver(list, "list", [&] { return handleOf(new IndexList(Configuration(config), isTrue(writable))); });
}

void OMBIX_CALL Ombix_IndexList_Destroy(Ombix_IndexList list) {
    delete pointerOf(list);
}

Ombix_Error OMBIX_CALL Ombix_IndexList_getCount(Ombix_IndexList list, uint32_t* count) {
    return deliver(count, "count", [&] { return objectOf(list).getCount(); });
}

Ombix_Error OMBIX_CALL Ombix_IndexList_getIndexConfig(Ombix_IndexList list, uint32_t number, uint16_t** config) {
    return deliver(config, "config", [&] { return newUtf16Copy(objectOf(list).getIndexConfig(number).toString()); });
}

Ombix_Error OMBIX_CALL Ombix_IndexList_openIndexNum(Ombix_IndexList list, uint32_t number, const uint16_t* config,
                                                    Ombix_Index* index) {
    return deliver(index, "index",
                   [&] { return handleOf(new Index(objectOf(list).openIndex(number, Configuration(config)))); });
}

Ombix_Error OMBIX_CALL Ombix_IndexList_openIndex(Ombix_IndexList list, const uint16_t* const* tag, uint32_t* number,
                                                 const uint16_t* config, Ombix_Index* index) {
    return deliver(index, "index", [&] {
        const String name(required(tag, "tag"));
        // The list tells the number before it opens the index, which may fail.
        unsigned found = number ? *number : 0;
        const Ombix_Index opened = handleOf(new Index(objectOf(list).openIndex(name, &found, Configuration(config))));
        if (number) {
            *number = found;
        }
        return opened;
    });
}

Ombix_Error OMBIX_CALL Ombix_IndexList_Eval(Ombix_IndexList list, const uint16_t* query, uint64_t docCount,
                                            Ombix_RefListCursor* matches) {
    return deliver(matches, "matches",
                   [&] { return handleOf(new RefListCursor(objectOf(list).eval(String(query), docCount))); });
}
