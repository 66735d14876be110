#pragma once

#include "ombix/base/exception.h"

namespace Ombix {

/// A text is not well-formed XML, is nested too deeply, or is blown up by its DTD.
class OMBIX_EXPORT XML_Error : public Exception {
public:
    XML_Error(const String& message, const String& text, unsigned line, unsigned column);
};

}  // namespace Ombix
