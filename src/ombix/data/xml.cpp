#include "ombix/data/xml.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Ombix {

namespace {

QString tooDeep(unsigned maxDepth) {
    return QStringLiteral("Elements are nested more than %1 deep.").arg(maxDepth);
}

/// A DTD's entities and default attributes may make a tree larger than its text by this many characters.
constexpr qsizetype kMaxExpansion = 16384;
constexpr qsizetype kShortestElement = 4;

/// The fewest characters in which the reader's token could have been spelled out.
qsizetype spelledSize(const QXmlStreamReader& reader) {
    if (!reader.isStartElement()) {
        return reader.text().size() + reader.processingInstructionTarget().size() +
               reader.processingInstructionData().size() + reader.isComment();
    }
    qsizetype size = kShortestElement - 1 + reader.qualifiedName().size();
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        size += kShortestElement + attribute.qualifiedName().size() + attribute.value().size();
    }
    return size;
}

/// Reads through a text without building anything, and refuses it if its tree would be too deep or too large.
void checkTreeSize(const QString& text, unsigned maxDepth) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    const auto refuse = [&](const QString& message) {
        throw XML_Error(message, text, static_cast<unsigned>(reader.lineNumber()),
                        static_cast<unsigned>(reader.columnNumber()));
    };
    qsizetype size = 0;
    // Qt reports the comments and processing instructions of a DTD before the DTD, whose own text holds them again.
    qsizetype remarks = 0;
    for (unsigned depth = 0; !reader.atEnd();) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
        } else if (reader.isStartElement() && ++depth > maxDepth) {
            refuse(tooDeep(maxDepth));
        } else {
            const qsizetype spelled = spelledSize(reader);
            if (reader.isComment() || reader.isProcessingInstruction()) {
                remarks += spelled;
            } else if (reader.isDTD()) {
                size -= std::exchange(remarks, 0);
            }
            if ((size += spelled) > text.size() + kMaxExpansion) {
                refuse("The document type declaration expands the text too much.");
            }
        }
    }
}

/// Whether Qt may have left a text out: each such text follows a '>' and begins with white space or a reference.
bool mayLoseSpacing(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' || (text[i] == u'>' && i + 1 < text.size() && text[i + 1].isSpace())) {
            return true;
        }
    }
    return false;
}

bool isXmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

/// The text that an entity's literal stands for, once its character references are replaced.
QString replacementText(QStringView literal) {
    static const QRegularExpression reference("&#(x?)([0-9A-Fa-f]+);");
    QString text;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : reference.globalMatch(literal)) {
        const char32_t code = match.capturedView(2).toUInt(nullptr, match.capturedLength(1) > 0 ? 16 : 10);
        text += literal.sliced(done, match.capturedStart() - done);
        text += QString::fromUcs4(&code, 1);
        done = match.capturedEnd();
    }
    text += literal.sliced(done);
    return text;
}

/// Walks the markup before a query's first element, which Qt has read as well formed, in search of an entity that is
/// declared by SYSTEM or PUBLIC. Qt reports an empty literal there as it reports an internal entity whose text is
/// empty, so only the declaration itself tells them apart. The declarations that a parameter entity brings in are
/// walked where it is referred to.
class ExternalEntityFinder {
public:
    explicit ExternalEntityFinder(const QString& text) : text_(text), budget_(text.size() + kMaxExpansion) {}

    /// The place in the text of the first declaration from outside, or of the reference that brings it in.
    std::optional<qsizetype> find() {
        std::vector<Markup> open{{text_, 0}};
        qsizetype reference = 0;  // where the query refers to the parameter entity being walked
        while (!open.empty()) {
            Markup& markup = open.back();
            const bool inQuery = open.size() == 1;
            const qsizetype start = markup.at;
            if (start >= markup.text.size() || (inQuery && startsElement(markup))) {
                open.pop_back();
            } else if (step(markup)) {
                return inQuery ? start : reference;
            } else if (markup.at == start) {
                reference = inQuery ? start : reference;
                const QString replacement = passReference(markup);
                if ((budget_ -= replacement.size()) < 0) {
                    throw XML_Error("The document type declaration expands the text too much.", text_, 0, 0);
                }
                open.push_back({replacement, 0});
            }
        }
        return std::nullopt;
    }

private:
    struct Markup {
        QString text;
        qsizetype at;
    };

    static bool startsElement(const Markup& markup) {
        const QStringView rest = QStringView(markup.text).sliced(markup.at);
        return rest.startsWith(u'<') && !rest.startsWith(u"<!") && !rest.startsWith(u"<?");
    }

    /// Moves over one piece of markup, and answers whether it declares an entity from outside. At a reference to a
    /// parameter entity it stays where it is.
    bool step(Markup& markup) {
        const QStringView rest = QStringView(markup.text).sliced(markup.at);
        const auto skipPast = [&](QStringView end, qsizetype from) {
            const qsizetype found = rest.indexOf(end, from);
            markup.at += found < 0 ? rest.size() : found + end.size();
        };
        if (rest.startsWith(u"<!--")) {
            skipPast(u"-->", 4);
        } else if (rest.startsWith(u"<?")) {
            skipPast(u"?>", 2);
        } else if (rest.front() == u'"' || rest.front() == u'\'') {
            skipPast(rest.first(1), 1);
        } else if (rest.startsWith(u"<!ENTITY")) {
            return declaresExternal(markup);
        } else if (rest.front() != u'%') {
            ++markup.at;
        }
        return false;
    }

    /// Reads an entity declaration up to its literal, and keeps the text of a parameter entity.
    bool declaresExternal(Markup& markup) {
        const QString& text = markup.text;
        qsizetype& at = markup.at;
        const auto skipSpace = [&] {
            while (at < text.size() && isXmlSpace(text[at])) {
                ++at;
            }
        };
        at += QStringView(u"<!ENTITY").size();
        skipSpace();
        const bool isParameter = at < text.size() && text[at] == u'%';
        if (isParameter) {
            ++at;
            skipSpace();
        }
        const qsizetype nameStart = at;
        while (at < text.size() && !isXmlSpace(text[at])) {
            ++at;
        }
        const QString name = text.sliced(nameStart, at - nameStart);
        skipSpace();
        if (at >= text.size() || (text[at] != u'"' && text[at] != u'\'')) {
            return true;
        }
        const qsizetype end = text.indexOf(text[at], at + 1);
        const qsizetype literalEnd = end < 0 ? text.size() : end;
        if (isParameter) {
            parameters_.try_emplace(name, replacementText(QStringView(text).sliced(at + 1, literalEnd - at - 1)));
        }
        at = std::min(literalEnd + 1, text.size());
        return false;
    }

    /// Moves past a reference to a parameter entity, and gives the text that it stands for.
    QString passReference(Markup& markup) const {
        const qsizetype end = markup.text.indexOf(u';', markup.at);
        const qsizetype nameEnd = end < 0 ? markup.text.size() : end;
        const QString name = markup.text.sliced(markup.at + 1, nameEnd - markup.at - 1);
        markup.at = std::min(nameEnd + 1, markup.text.size());
        const auto found = parameters_.find(name);
        return found == parameters_.end() ? QString() : found->second;
    }

    const QString& text_;
    qsizetype budget_;
    std::map<QString, QString> parameters_;  ///< the first declaration of a name holds
};

/// Qt would read an external entity as no text at all, and nothing is fetched from outside for a query. Any entity is
/// declared with these letters, so a text without them is not looked at again.
void refuseExternalEntities(const QString& text) {
    if (!text.contains(u"<!ENTITY")) {
        return;
    }
    if (const std::optional<qsizetype> at = ExternalEntityFinder(text).find()) {
        const QStringView before = QStringView(text).first(*at);
        throw XML_Error("An external entity is not read; write its text into the query.", text,
                        static_cast<unsigned>(before.count(u'\n') + 1),
                        static_cast<unsigned>(*at - before.lastIndexOf(u'\n')));
    }
}

/// Reads the text again beside the tree that Qt made of it, and puts back each text that Qt left out of an element that
/// holds no element. Every other token that the reader gives inside the root element has its node, in the same order.
/// Qt takes time for each node that it adds as deep as the node lies, so only the texts that it must have are added.
void keepSpacingInLeaves(const QString& text, QDomDocument document) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QDomNode parent;
    QDomNode next = document.documentElement();
    bool inLeaf = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!next.isElement() || next.nodeName() != reader.qualifiedName()) {
                throw XML_Error("A text of white space alone cannot be kept here; write it as CDATA.", text,
                                static_cast<unsigned>(reader.lineNumber()),
                                static_cast<unsigned>(reader.columnNumber()));
            }
            parent = next;
            next = parent.firstChild();
            inLeaf = parent.firstChildElement().isNull();
        } else if (parent.isNull()) {
            continue;
        } else if (token == QXmlStreamReader::EndElement) {
            next = parent.nextSibling();
            parent = parent.parentNode();
            inLeaf = false;
            if (parent.isDocument()) {
                return;
            }
        } else if (token != QXmlStreamReader::Characters ||
                   (next.isText() && next.isCDATASection() == reader.isCDATA() && next.nodeValue() == reader.text())) {
            next = next.nextSibling();
        } else if (inLeaf) {
            const QDomText lost = document.createTextNode(reader.text().toString());
            // Before a null node, Qt would put it first.
            next.isNull() ? parent.appendChild(lost) : parent.insertBefore(lost, next);
        }
    }
}

class XmlWriter {
public:
    explicit XmlWriter(int indent) : indent_(indent) {}

    void write(const QDomNode& node, int depth) {
        if (node.isCDATASection()) {
            text += "<![CDATA[" + node.nodeValue().replace("]]>", "]]]]><![CDATA[>") + "]]>";
        } else if (node.isText()) {
            writeEscaped(node.nodeValue(), false);
        } else if (node.isEntityReference()) {
            text += '&' + node.nodeName() + ';';
        } else if (node.isProcessingInstruction()) {
            text += "<?" + node.nodeName() + ' ' + node.nodeValue() + "?>\n";
        } else if (node.isComment() || node.isElement()) {
            startLine(node.previousSibling(), depth);
            node.isComment() ? writeComment(node.nodeValue()) : writeElement(node, depth);
            endLine(node.nextSibling());
        }
    }

    QString text;

private:
    // Blanks next to a text would become part of it.
    void startLine(const QDomNode& neighbour, int depth) {
        if (!neighbour.isText() && indent_ > 0) {
            text += QString(qsizetype{depth} * indent_, u' ');
        }
    }

    void endLine(const QDomNode& neighbour) {
        if (!neighbour.isText() && indent_ >= 0) {
            text += u'\n';
        }
    }

    void writeComment(const QString& value) { text += "<!--" + value + (value.endsWith(u'-') ? " -->" : "-->"); }

    void writeElement(const QDomNode& element, int depth) {
        text += '<' + element.nodeName();
        writeAttributes(element.attributes());
        if (!element.hasChildNodes()) {
            text += "/>";
            return;
        }
        text += u'>';
        endLine(element.firstChild());
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            write(child, depth + 1);
        }
        startLine(element.lastChild(), depth);
        text += "</" + element.nodeName() + '>';
    }

    void writeAttributes(const QDomNamedNodeMap& attributes) {
        std::map<QString, QString> sorted;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomNode attribute = attributes.item(i);
            sorted.emplace(attribute.nodeName(), attribute.nodeValue());
        }
        for (const auto& [name, value] : sorted) {
            text += ' ' + name + "=\"";
            writeEscaped(value, true);
            text += u'"';
        }
    }

    void writeEscaped(const QString& value, bool inAttribute) {
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value[i];
            if (c == u'<') {
                text += "&lt;";
            } else if (c == u'&') {
                text += "&amp;";
            } else if (c == u'>' && QStringView(value).first(i).endsWith(u"]]")) {
                text += "&gt;";
            } else if (c == u'"' && inAttribute) {
                text += "&quot;";
            } else if (c == u'\r' || (inAttribute && (c == u'\n' || c == u'\t'))) {
                text += "&#x" + QString::number(c.unicode(), 16) + ';';
            } else {
                text += c;
            }
        }
    }

    int indent_;
};

}  // namespace

XML_Error::XML_Error(const String& message, const String& text, unsigned line, unsigned column)
    : Exception("XML Error \"%1\" in \"%2\" at line %3, column %4.") {
    addParam(message);
    addParam(text);
    addParam(QString::number(line));
    addParam(QString::number(column));
}

void checkMemoryForTree(std::size_t elements, std::size_t characters) {
    constexpr std::size_t kParserBytes = 32768;
    constexpr std::size_t kBytesPerElement = 3072;  // mostly the table of its attributes
    constexpr std::size_t kBytesPerCharacter = 16;
    ::operator delete(::operator new(kParserBytes + elements * kBytesPerElement + characters * kBytesPerCharacter));
}

QDomDocument parseXml(const QString& text, unsigned maxDepth, Spacing spacing) {
    // Unless a DTD adds to the text, every element needs a '<' of its own.
    const bool expands = text.contains(u"<!ENTITY") || text.contains(u"<!ATTLIST");
    const qsizetype elements = text.count(u'<') - text.count(u"</");
    checkMemoryForTree(expands ? (text.size() + kMaxExpansion) / kShortestElement : elements, text.size());
    if (expands || elements > maxDepth) {
        checkTreeSize(text, maxDepth);
    }
    QDomDocument document;
    auto unfinished = qScopeGuard([&] { flattenXml(document); });
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, &message, &line, &column)) {
        throw XML_Error(message, text, static_cast<unsigned>(line), static_cast<unsigned>(column));
    }
    if (spacing == Spacing::KeptInLeaves) {
        refuseExternalEntities(text);
        if (mayLoseSpacing(text)) {
            keepSpacingInLeaves(text, document);
        }
    }
    unfinished.dismiss();
    return document;
}

bool isSpacing(const QDomNode& node) {
    return node.isText() && !node.isCDATASection() && node.nodeValue().trimmed().isEmpty();
}

void flattenXml(const QDomDocument& document) {
    QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        while (node.hasChildNodes()) {
            root.appendChild(node.firstChild());
        }
    }
}

void checkXmlDepth(const QDomElement& root, unsigned maxDepth) {
    std::vector<std::pair<QDomElement, unsigned>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [element, depth] = std::move(pending.back());
        pending.pop_back();
        if (depth > maxDepth) {
            throw XML_Error(tooDeep(maxDepth), '<' + root.tagName() + '>', 0, 0);
        }
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            pending.emplace_back(child, depth + 1);
        }
    }
}

QString writeXml(const QDomNode& node, int depth, int indent) {
    XmlWriter writer(indent);
    writer.write(node, depth);
    return writer.text;
}

}  // namespace Ombix
