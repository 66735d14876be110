#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <concepts>

#include "ombix/data/xml_error.h"
#include "ombix/util/file.h"

namespace Ombix {

/// A configuration lacks a value or an element that is needed.
class OMBIX_EXPORT XML_No_Value : public Exception {
public:
    XML_No_Value(const String& name, const String& xml, const Exception& cause = Exception());
};

/// A configuration has a value that makes no sense.
class OMBIX_EXPORT XML_Bad_Value : public Exception {
public:
    XML_Bad_Value(const String& name, const String& value, const String& xml);
};

/// One XML element that describes an object.
///
/// A value may be written as `size="4"` or as a child, `<size>4</size>`; an attribute that is not empty
/// wins. A configuration made from a `QDomElement` is a view of it: changes reach the element's document and
/// ancestors are visible. Every copy is deep and has no ancestors.
class OMBIX_EXPORT Configuration {
public:
    /// The visitor of `traverse`.
    class OMBIX_EXPORT doThis {
    public:
        virtual ~doThis();
        /// False ends the traversal.
        virtual bool onElement(const Configuration& element) = 0;
    };

    /// As the depth of `traverse`: the whole tree.
    static constexpr unsigned kAllDepths = ~0U;
    /// The most that is read of a configuration in a file.
    static constexpr unsigned kMaxStoredBytes = 65536;

    /// Parses `xml`, or throws `XML_Error`. The empty text gives the empty configuration.
    Configuration(const String& xml = String());
    Configuration(const QDomElement& element);
    /// Reads a whole file, a string record or plain Latin-1 text, and keeps the element that `findTag(tag)` finds.
    /// A null file throws `File_Cant_Read`.
    Configuration(File* f, const String& tag = String());
    Configuration(const Configuration& other);
    Configuration& operator=(const Configuration& other);
    ~Configuration();

    [[nodiscard]] String getValue(const String& name) const;
    /// The value as a decimal number, or `dflt` with `*ok` false.
    std::int64_t getValueInt(const String& name, std::int64_t dflt = 0, bool* ok = nullptr) const;
    /// True for a value that begins with Y or T in either case, or is a number other than 0.
    [[nodiscard]] bool getValueBool(const String& name) const;
    /// The attributes `name` of the ancestors and of this element, outermost first, joined with ".".
    [[nodiscard]] String getValuePath(const String& name) const;

    void setValue(const String& name, const String& value);
    void setValue(const String& name, std::int64_t value);
    /// Writes "T" or "F".
    void setValue(const String& name, bool value);
    // Without these a pointer to text would turn into a bool, and a plain int would be ambiguous.
    template <class Unit>
    void setValue(const String& name, const Unit* value) {
        setValue(name, String(value));
    }
    template <std::integral T>
    void setValue(const String& name, T value) {
        setValue(name, static_cast<std::int64_t>(value));
    }

    [[nodiscard]] String getTag() const;
    operator const QDomElement&() const { return element_; }
    bool operator!() const { return element_.isNull(); }
    /// The element as XML text, with its attributes sorted.
    [[nodiscard]] String toString() const;
    /// Writes that text as a string record. False if that fails, or `f` is null.
    bool write(File* f) const;

    /// A copy of the first element, this one or a descendant, that is called `tag` and, if `attr` and `value` are
    /// given, has that named value. An empty `tag` finds this element; no match gives the empty configuration.
    [[nodiscard]] Configuration findTag(const String& tag, const String& attr = String(),
                                        const String& value = String()) const;
    /// Hands `visitor` a view of each child, and of their descendants `depth` levels further down, in document order.
    bool traverse(doThis* visitor, unsigned depth) const;

private:
    Configuration(const QDomDocument& document, const QDomElement& element);

    [[nodiscard]] static Configuration copyOf(const QDomElement& element);
    void become(const Configuration& source);

    QDomDocument document_;  ///< a node points at its document without keeping it alive
    QDomElement element_;
};

/// The base of every object that an element describes. It keeps a copy of that element.
class OMBIX_EXPORT Configurable {
public:
    Configurable(const Configurable&) = default;
    Configurable& operator=(const Configurable&) = default;
    ~Configurable() = default;

    [[nodiscard]] const Configuration& getConfig() const { return config_; }

protected:
    /// Keeps `config.findTag(tag)`. Throws `XML_No_Value` if `config` is not empty and has no such element.
    explicit Configurable(const Configuration& config = Configuration(), const String& tag = String());

    Configuration& ownConfig() { return config_; }

private:
    Configuration config_;
};

}  // namespace Ombix
