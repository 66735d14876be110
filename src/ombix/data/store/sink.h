#pragma once

#include "ombix/data/store/element.h"

namespace Ombix {

/// Receives records as the events of a depth-first walk. It starts at depth 0, inside the first record.
///
/// `content` belongs to the element on which the event leaves the walk; an empty range is no content. An event that
/// answers false asks the caller to stop.
class Sink {
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink() = default;

    /// An element begins inside the current one.
    virtual bool startChild(const elementWithID& element, Ref<unsigned char> content) {
        return startChild(static_cast<const Element&>(element), content);
    }
    virtual bool startChild(const Element& element, Ref<unsigned char> content) = 0;
    /// Not offered by the store's writer: false.
    virtual bool addOther(unsigned first, unsigned second) = 0;
    /// The current element ends and another follows it. At depth 0 the record ends and the next begins.
    virtual bool nextSibling(const elementWithID& element, Ref<unsigned char> content) {
        return nextSibling(static_cast<const Element&>(element), content);
    }
    virtual bool nextSibling(const Element& element, Ref<unsigned char> content) = 0;
    /// The current element ends, and the walk is back on its parent.
    virtual bool endElement(Ref<unsigned char> content) = 0;

    [[nodiscard]] virtual unsigned depth() const = 0;
    virtual bool close() = 0;
};

}  // namespace Ombix
