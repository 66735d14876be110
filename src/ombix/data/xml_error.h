#pragma once

#include "ombix/base/exception.h"

namespace Ombix {

/// A text is not well-formed XML, is nested too deeply, or is blown up by its DTD; or a query declares an external
/// entity, which would stand for no text, since nothing is read from outside.
class OMBIX_EXPORT XML_Error : public Exception {
public:
    XML_Error(const String& message, const String& text, unsigned line, unsigned column);
};

}  // namespace Ombix
