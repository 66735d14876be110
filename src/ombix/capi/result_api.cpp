#include "ombix/capi/boundary.h"
#include "ombix/index/result.h"

using namespace Ombix;

Ombix_ResultPage* OMBIX_CALL Ombix_Result_Init(Ombix_Result* result, uint32_t columns) {
    return result ? orNull([&] { return initResult(result, columns); }) : nullptr;
}

Ombix_ResultPage* OMBIX_CALL Ombix_Result_newPage(Ombix_Result* result) {
    return result ? orNull([&] { return addPage(result); }) : nullptr;
}

void* OMBIX_CALL Ombix_Result_addBytes(Ombix_Result* result, const void* bytes, uint32_t n) {
    return result ? orNull([&] { return addPiece(result, bytes, n); }) : nullptr;
}

void OMBIX_CALL Ombix_Result_Destroy(Ombix_Result* result) {
    if (result) {
        destroyResult(*result);
    }
}
