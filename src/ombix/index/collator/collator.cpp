/*
 * Builds the messages of the collator exceptions, whose parameters are added in the order of the
 * placeholders.
 */
#include "ombix/index/collator/collator.h"

namespace Ombix {

Collator::CantCreate::CantCreate(const String& xml, const Exception& cause)
    : Exception("Can't construct collator from XML fragment \"%1\".", cause) {
    addParam(xml);
}

Collator::Key_Too_Long::Key_Too_Long(const String& xml, unsigned length, unsigned maxLength)
    : Exception("Key too long in collator %1: actual length %2, maximum for this collator %3") {
    addParam(xml);
    addParam(QString::number(length));
    addParam(QString::number(maxLength));
}

// Pure virtual, yet it needs a body, because the destructor of each derived class calls it.
Collator::~Collator() = default;

}  // namespace Ombix
