#pragma once

#include "ombix/base/string.h"

namespace Ombix {

/// An element of a record as a writer receives it: the XML text that describes its kind.
class OMBIX_EXPORT Element {
public:
    Element() = default;
    Element(const Element&) = default;
    Element& operator=(const Element&) = default;
    virtual ~Element();

    virtual String& getConfig() = 0;
    [[nodiscard]] virtual const String& getConfig() const = 0;
};

/// An element whose kind is found by the "tag" in its text.
class OMBIX_EXPORT basicElement : public Element {
public:
    basicElement(const String& config = String());

    String& getConfig() override { return config_; }
    [[nodiscard]] const String& getConfig() const override { return config_; }

private:
    String config_;
};

/// An element whose kind is found by its number among the children of the parent's kind.
class OMBIX_EXPORT elementWithID : public Element {
public:
    elementWithID(unsigned id, const String& config);

    [[nodiscard]] unsigned getID() const { return id_; }
    String& getConfig() override { return config_; }
    [[nodiscard]] const String& getConfig() const override { return config_; }

private:
    unsigned id_;
    String config_;
};

}  // namespace Ombix
