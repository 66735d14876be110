/*
 * Defines the destructor, which leaves the wrapped collator alone.
 */
#include "ombix/index/collator/external_collator.h"

namespace Ombix {

externalCollator::~externalCollator() = default;

}  // namespace Ombix
