/*
 * Presents an XML element as a set of named values that can be read, changed, searched, copied and
 * visited. A value is looked up as an attribute first and then as a child element, while setting
 * one touches only the attribute. `element_` lives in `document_`, so the two are replaced
 * together, through `become`. Copies and the results of `findTag` own a document of their own; the
 * views that `traverse` hands out share this one.
 */
#include "ombix/data/configuration.h"

#include <QStringList>

#include "ombix/data/xml.h"

namespace Ombix {

namespace {

QString getChild(const QDomElement& element, const QString& name) {
    // To Qt an empty name means any child.
    return name.isEmpty() ? QString() : element.firstChildElement(name).text();
}

// An attribute that is present but empty counts as missing, so the child element of that name
// decides.
QString namedValue(const QDomElement& element, const QString& name) {
    const QString attribute = element.attribute(name);
    return attribute.isEmpty() ? getChild(element, name) : attribute;
}

// "yes", "True" and "-2" are true; "no", "0", "on" and the empty text are false, as is "1x", which
// is not a number as a whole.
bool check_bool(const QString& text) {
    const QString upper = text.toUpper();
    return upper.startsWith(u'Y') || upper.startsWith(u'T') || text.toLongLong() != 0;
}

// Searches in document order, beginning with `element` itself, and gives a null element if nothing
// matches. Without both `attr` and `value` the tag alone decides.
QDomElement findElement(const QDomElement& element, const QString& tag, const QString& attr, const QString& value) {
    if (element.tagName() == tag && (attr.isEmpty() || value.isEmpty() || namedValue(element, attr) == value)) {
        return element;
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (QDomElement found = findElement(child, tag, attr, value); !found.isNull()) {
            return found;
        }
    }
    return {};
}

std::size_t countElements(const QDomElement& element) {
    std::size_t count = 1;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        count += countElements(child);
    }
    return count;
}

String readStoredText(File* file) {
    if (!file) {
        throw File_Cant_Read(file);
    }
    file->seek(0);
    if (String record = file->readString(false, Configuration::kMaxStoredBytes); !!record) {
        return record;
    }
    // The first attempt has moved the position, so the second, which takes the file as plain text,
    // must start over.
    file->seek(0);
    return file->readString8(Configuration::kMaxStoredBytes);
}

}  // namespace

XML_No_Value::XML_No_Value(const String& name, const String& xml, const Exception& cause)
    : Exception("Can't find attribute \"%1\" in XML fragment \"%2\".", cause) {
    addParam(name);
    addParam(xml);
}

XML_Bad_Value::XML_Bad_Value(const String& name, const String& value, const String& xml)
    : Exception("Attribute \"%1\" has the bad value \"%2\" in XML fragment \"%3\".") {
    addParam(name);
    addParam(value);
    addParam(xml);
}

Configuration::doThis::~doThis() = default;

// Empty text leaves a null element, whose values all read as empty.
Configuration::Configuration(const String& xml) {
    if (!!xml) {
        document_ = parseXml(xml, kMaxConfigurationDepth);
        element_ = document_.documentElement();
    }
}

// Shares the caller's tree instead of copying it, so `setValue` shows there too. The depth is
// checked because searching and counting recurse once for each level.
Configuration::Configuration(const QDomElement& element) : Configuration(element.ownerDocument(), element) {
    checkXmlDepth(element, kMaxConfigurationDepth);
}

Configuration::Configuration(const QDomDocument& document, const QDomElement& element)
    : document_(document), element_(element) {}

Configuration::Configuration(File* f, const String& tag) : Configuration(readStoredText(f)) {
    // Without a tag the whole document is kept; with one, only a copy of the first match, or a
    // null element if there is none.
    if (!!tag) {
        become(findTag(tag));
    }
}

Configuration::Configuration(const Configuration& other) {
    become(copyOf(other.element_));
}

// The copy is finished before `become` replaces anything, so assigning an object to itself works,
// and an exception while copying leaves the old contents in place.
Configuration& Configuration::operator=(const Configuration& other) {
    become(copyOf(other.element_));
    return *this;
}

Configuration::~Configuration() = default;

Configuration Configuration::copyOf(const QDomElement& element) {
    if (element.isNull()) {
        return {};
    }
    checkMemoryForTree(countElements(element), 0);
    QDomDocument document;
    // Only a node that hangs in its document learns of that document's end.
    const QDomElement copy = document.appendChild(document.importNode(element, true)).toElement();
    // The braces build the result in place. Returning through the copy constructor would call this
    // method again.
    return {document, copy};
}

void Configuration::become(const Configuration& source) {
    // The old element goes first, while its document still lives.
    element_ = source.element_;
    document_ = source.document_;
}

String Configuration::getValue(const String& name) const {
    return namedValue(element_, name);
}

// Unlike `getValue`, passes over an attribute that is not a number: "12x" beside a child element
// holding 7 gives 7. `ok` tells a stored number from a `dflt` of the same value.
std::int64_t Configuration::getValueInt(const String& name, std::int64_t dflt, bool* ok) const {
    bool parsed = false;
    std::int64_t value = element_.attribute(name).toLongLong(&parsed);
    if (!parsed) {
        value = getChild(element_, name).toLongLong(&parsed);
    }
    if (ok) {
        *ok = parsed;
    }
    return parsed ? value : dflt;
}

bool Configuration::getValueBool(const String& name) const {
    return check_bool(getValue(name));
}

// Joins from the outermost element inwards, so "a" above "b" gives "a.b", and levels without the
// attribute are skipped. A copy has no ancestors, so its path begins at its own element.
String Configuration::getValuePath(const String& name) const {
    QStringList path;
    for (QDomElement element = element_; !element.isNull(); element = element.parentNode().toElement()) {
        if (const QString value = element.attribute(name); !value.isEmpty()) {
            path.prepend(value);
        }
    }
    return path.join(u'.');
}

// An attribute hides a child element of the same name, unless the new value is empty.
void Configuration::setValue(const String& name, const String& value) {
    element_.setAttribute(name, QString(value));
}

void Configuration::setValue(const String& name, std::int64_t value) {
    setValue(name, String().setNum(value));
}

void Configuration::setValue(const String& name, bool value) {
    setValue(name, value ? "T" : "F");
}

String Configuration::getTag() const {
    return element_.tagName();
}

String Configuration::toString() const {
    // Like Qt's stream operator: one blank a level, and the element itself on level 1.
    return writeXml(element_, 1, 1);
}

bool Configuration::write(File* f) const {
    return f && f->writeString(toString());
}

// An empty tag yields a copy of the whole element, whatever `attr` and `value` say.
Configuration Configuration::findTag(const String& tag, const String& attr, const String& value) const {
    return copyOf(!tag ? element_ : findElement(element_, tag, attr, value));
}

// Visits parents before their children; a depth of 0 stops at the direct children. The first
// refusal ends the whole walk, at all levels, and is returned as false.
bool Configuration::traverse(doThis* visitor, unsigned depth) const {
    const Configuration held(document_, element_);  // the visitor may assign to this one
    for (QDomElement child = element_.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const Configuration view(held.document_, child);
        if (!visitor->onElement(view) || (depth > 0 && !view.traverse(visitor, depth - 1))) {
            return false;
        }
    }
    return true;
}

Configurable::Configurable(const Configuration& config, const String& tag) : config_(config.findTag(tag)) {
    // A null `config` is accepted and leaves `config_` null; only one with contents must contain
    // the tag.
    if (!config_ && !!config) {
        throw XML_No_Value(tag, config.toString());
    }
}

}  // namespace Ombix
