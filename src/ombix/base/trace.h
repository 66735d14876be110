#pragma once

#include "ombix/base/export.h"

namespace Ombix {

/// A scope for printf-style trace messages. Tracing is off: nothing is formatted and nothing is printed.
class OMBIX_EXPORT Trace {
public:
    Trace(const char* name, const char* format, ...);

    static void Msg(const char* format, ...);
};

}  // namespace Ombix
