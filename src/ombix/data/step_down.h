#pragma once

#include "ombix/data/structure_cursor.h"

namespace Ombix {

/// Steps on until the cursor has gone down `levels` levels, passing over siblings. False as soon as a step goes up.
bool stepDown(SCursor::Impl& cursor, std::int64_t levels);

}  // namespace Ombix
