#include "ombix/data/xml.h"

#include <QScopeGuard>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>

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
    for (unsigned depth = 0; !reader.atEnd();) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
        } else if (reader.isStartElement() && ++depth > maxDepth) {
            refuse(tooDeep(maxDepth));
        } else if (size += spelledSize(reader); size > text.size() + kMaxExpansion) {
            refuse("The document type declaration expands the text too much.");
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

/// Qt would read an external entity as no text at all, and nothing is fetched from outside for a query. Any entity is
/// declared with these letters, so a text without them is not read again.
void refuseExternalEntities(const QString& text) {
    if (!text.contains(u"<!ENTITY")) {
        return;
    }
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.isStartElement()) {
        for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations()) {
            if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty()) {
                throw XML_Error("An external entity is not read; write its text into the query.", text,
                                static_cast<unsigned>(reader.lineNumber()),
                                static_cast<unsigned>(reader.columnNumber()));
            }
        }
        reader.readNext();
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
