#include "ombix/data/compress/codec.h"

namespace Ombix {

encode::~encode() = default;
decode::~decode() = default;

bool encode::addOther(unsigned /*first*/, unsigned /*second*/) {
    return false;
}

}  // namespace Ombix
