#include "ombix/data/store/element.h"

namespace Ombix {

Element::~Element() = default;

// NOLINTBEGIN(modernize-pass-by-value): the signatures are public.
basicElement::basicElement(const String& config) : config_(config) {}

elementWithID::elementWithID(unsigned id, const String& config) : id_(id), config_(config) {}
// NOLINTEND(modernize-pass-by-value)

}  // namespace Ombix
