#include "ombix/ombix.h"

void OMBIX_CALL Ombix_String_Destroy(uint16_t* text) {
    delete[] text;
}
