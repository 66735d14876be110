#pragma once

#include <QDomDocument>

#include "ombix/data/xml_error.h"

namespace Ombix {

// Qt copies and frees a tree by recursion, so depth is limited before a tree exists. Long chains of "or" need more
// room, so a query is never copied, and is flattened before it is freed.
inline constexpr unsigned kMaxConfigurationDepth = 256;
inline constexpr unsigned kMaxQueryDepth = 8192;

/// Qt leaves out of its tree every text of white space alone that is not CDATA, taking the no-break space for white
/// space too. A configuration is read that way. A query keeps those in each element that holds no element, where they
/// may be all or part of a value; beside an element they only lay the text out. A query may declare no external entity.
enum class Spacing { Dropped, KeptInLeaves };

/// The one way from text to a tree. Throws `XML_Error`.
[[nodiscard]] QDomDocument parseXml(const QString& text, unsigned maxDepth, Spacing spacing = Spacing::Dropped);

/// Whether `node` is a text that `Spacing::Dropped` would have left out.
[[nodiscard]] bool isSpacing(const QDomNode& node);

/// Makes every node below the root a child of it, so that freeing the tree takes no stack. It needs no memory.
void flattenXml(const QDomDocument& document);

/// Throws `std::bad_alloc` unless there is memory for a tree of this size. Qt's hash tables end the process when they
/// cannot allocate, so a shortage must be met before Qt is asked.
void checkMemoryForTree(std::size_t elements, std::size_t characters);

/// Throws `XML_Error` if a tree that was built elsewhere is deeper than `maxDepth` elements.
void checkXmlDepth(const QDomElement& root, unsigned maxDepth);

/// The text of `node`, which stands `depth` levels deep, with `indent` blanks a level. The layout is Qt's, but the
/// attributes are sorted: Qt's order changes from process to process.
[[nodiscard]] QString writeXml(const QDomNode& node, int depth, int indent);

}  // namespace Ombix
