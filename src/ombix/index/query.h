#pragma once

// Queries are evaluated by `Index::eval` and `IndexList::eval`. docs/queries.md has their vocabulary.

#include <QDomNode>

#include "ombix/base/exception.h"

namespace Ombix {

/// A query names an index that the list does not have, or that was not written.
class OMBIX_EXPORT evalCantOpenIndex : public Exception {
public:
    explicit evalCantOpenIndex(const String& name);
};

/// A node of a query lacks an operand or has the wrong shape.
class OMBIX_EXPORT evalBadOperator : public Exception {
public:
    explicit evalBadOperator(const String& name);
};

/// Prints one line on standard output, "name:value" behind two blanks for each level of `depth`. It does not descend.
OMBIX_EXPORT void showQueryTree(QDomNode node, unsigned depth);

}  // namespace Ombix
