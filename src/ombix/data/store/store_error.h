#pragma once

#include "ombix/data/configuration.h"

namespace Ombix {

/// A file of a record store is not named, does not open or is too short; `why` tells which.
class OMBIX_EXPORT Store_Cant_Open : public Exception {
public:
    Store_Cant_Open(const Configuration& config, const Exception& cause);
};

}  // namespace Ombix
