#include "ombix/capi/boundary.h"
#include "ombix/index/reflist/ref_list_cursor.h"

using namespace Ombix;

void OMBIX_CALL Ombix_RefListCursor_Destroy(Ombix_RefListCursor list) {
    delete pointerOf(list);
}

Ombix_Error OMBIX_CALL Ombix_RefListCursor_getCount(Ombix_RefListCursor list, uint64_t* count) {
    return deliver(count, "count", [&] { return objectOf(list).getCount(); });
}

Ombix_Error OMBIX_CALL Ombix_RefListCursor_getPosition(Ombix_RefListCursor list, uint64_t* position) {
    return deliver(position, "position", [&] { return objectOf(list).getPosition(); });
}

Ombix_Error OMBIX_CALL Ombix_RefListCursor_Move(Ombix_RefListCursor list, int64_t n, int relative,
                                                unsigned char* moved) {
    return deliver(moved, "moved", [&] { return objectOf(list).move(n, isTrue(relative)); });
}

Ombix_Error OMBIX_CALL Ombix_RefListCursor_getDocNum(Ombix_RefListCursor list, uint64_t* docNum) {
    return deliver(docNum, "docNum", [&] { return *objectOf(list); });
}
