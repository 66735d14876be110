#include "ombix/base/trace.h"

namespace Ombix {

Trace::Trace(const char* /*name*/, const char* /*format*/, ...) {}

void Trace::Msg(const char* /*format*/, ...) {}

}  // namespace Ombix
