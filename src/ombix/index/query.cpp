#include "ombix/index/query.h"

#include <QScopeGuard>
#include <cstdio>
#include <optional>
#include <utility>

#include "ombix/data/xml.h"
#include "ombix/index/index_list.h"
#include "ombix/index/reflist/bitmap_list.h"

namespace Ombix {

namespace {

/// Comments and processing instructions may stand anywhere in a query and mean nothing there, and between operands
/// neither does a text of white space alone.
QDomNode skipLayout(QDomNode node) {
    while (node.isComment() || node.isProcessingInstruction() || isSpacing(node)) {
        node = node.nextSibling();
    }
    return node;
}

QDomNode firstOperand(const QDomNode& node) {
    return skipLayout(node.firstChild());
}

QDomNode nextOperand(const QDomNode& operand) {
    return skipLayout(operand.nextSibling());
}

}  // namespace

/// The first term that is not less than the text inside `node`; without an implementation if that names no value.
/// The text is all of the character data inside, and nothing else but comments and processing instructions may be.
Index::Iter evalTerm(const Index& index, const QDomNode& node, bool* exact) {
    QString text;
    for (QDomNode part = node.firstChild(); !part.isNull(); part = part.nextSibling()) {
        if (part.isText()) {
            text += part.nodeValue();
        } else if (!part.isComment() && !part.isProcessingInstruction()) {
            throw evalBadOperator(node.nodeName());
        }
    }
    *exact = false;
    return !index.read_ ? nullptr : index.read_constImpl()->begin(String(text), exact);
}

namespace {

QString indexName(const QDomNode& node) {
    return node.toElement().attribute(QStringLiteral("index"));
}

const Index& selectIndex(const Index& index, const QDomNode& /*node*/) {
    return index;
}

const Index& selectIndex(const IndexList& list, const QDomNode& node) {
    const String name = indexName(node);
    const Index& index = list.openIndex(name);
    if (!index) {
        throw evalCantOpenIndex(name);
    }
    return index;
}

QDomNode required(const QDomNode& operand, const QDomNode& node) {
    if (operand.isNull()) {
        throw evalBadOperator(node.nodeName());
    }
    return operand;
}

/// Where the terms of a comparison begin or end: just before the key in it, or with `pastKey` just after.
Index::Iter boundary(const Index& index, const QDomNode& comparison, bool pastKey) {
    bool exact = false;
    Index::Iter term = evalTerm(index, required(firstOperand(comparison).toElement(), comparison), &exact);
    if (exact && pastKey) {
        term.move(1);
    }
    return term;
}

bool isRange(const QDomNode& left, const QDomNode& right) {
    return left.nodeName() == u"ge" && right.nodeName() == u"le" && indexName(left) == indexName(right);
}

/// Evaluates a tree with a stack of its own, so that a long chain of operators needs none of the host's.
template <class Owner>
class Evaluator {
public:
    Evaluator(const Owner& owner, std::uint64_t docCount) : owner_(owner), docCount_(docCount) {}

    RefListCursor evalNode(const QDomNode& root) {
        RefListCursor result = descend(root);
        while (!open_.empty()) {
            Operator& top = open_.back();
            if (top.kind == Kind::Not) {
                complement(result);
            } else if (top.kind == Kind::And && !result) {
                result = {};
            } else {
                if (top.left) {
                    top.kind == Kind::And ? top.left->opAnd(&result) : top.left->opOr(&result);
                    result = *top.left;
                }
                if (!top.right.isNull()) {
                    top.left = result;
                    result = descend(std::exchange(top.right, {}));
                    continue;
                }
            }
            open_.pop_back();
        }
        return result;
    }

private:
    enum class Kind { Not, And, Or };

    /// An operator that waits for an operand.
    struct Operator {
        Kind kind;
        QDomNode right;                     ///< null once it is being evaluated
        std::optional<RefListCursor> left;  ///< what that operand will be combined with
    };

    /// An "or" directly inside another carries on that one's union, so a chain of any shape holds a single result.
    void open(Kind kind, const QDomNode& right) {
        const bool carriesOn = kind == Kind::Or && !open_.empty() && open_.back().kind == Kind::Or;
        open_.push_back({kind, right, carriesOn ? std::exchange(open_.back().left, std::nullopt) : std::nullopt});
    }

    /// The documents below the count that `list` lacks, whatever it holds. A list's own second complement would give
    /// back all that it held before the first, and that may reach past the count.
    void complement(RefListCursor& list) const {
        const bool undoes = !!list.constImpl() && list.constImpl()->isNot();
        list.opNot(docCount_);
        if (undoes) {
            RefListCursor below;
            below.opNot(docCount_);
            list.opAnd(&below);
        }
    }

    /// Opens the operators down the left edge of a tree, and evaluates the leaf there.
    RefListCursor descend(QDomNode node) {
        for (;; node = firstOperand(node)) {
            const QString name = node.nodeName();
            if (name == u"not") {
                required(firstOperand(node), node);
                open(Kind::Not, {});
            } else if (name == u"and" || name == u"or") {
                const QDomNode left = firstOperand(node);
                const QDomNode right = required(nextOperand(left), node);
                if (name == u"and" && isRange(left, right)) {
                    const Index& index = selectIndex(owner_, left);
                    const Index::Iter from = boundary(index, left, false);
                    return unionOf(from, boundary(index, right, true));
                }
                open(name == u"and" ? Kind::And : Kind::Or, right);
            } else if (name != u"#document" && name != u"parse_tree") {
                return evalLeaf(selectIndex(owner_, node), node, name);
            }
        }
    }

    RefListCursor evalLeaf(const Index& index, const QDomNode& node, const QString& name) {
        if (name == u"term" || name == u"phrase") {
            bool exact = false;
            const Index::Iter term = evalTerm(index, node, &exact);
            return exact ? term.getRefList() : RefListCursor();
        }
        if (name == u"lt" || name == u"le") {
            return unionOf(index.begin(), boundary(index, node, name == u"le"));
        }
        if (name == u"gt" || name == u"ge") {
            return unionOf(boundary(index, node, name == u"gt"), index.end());
        }
        RefListCursor result;
        if (name == u"all") {
            result.opNot(docCount_);
        }
        return result;
    }

    /// As the right operand of an "and", the terms' lists are decoded only where the left one has references.
    RefListCursor unionOf(const Index::Iter& from, const Index::Iter& to) {
        if (!from.constImpl() || !to.constImpl()) {
            return {};
        }
        RLC_Bitmap* within = nullptr;
        if (!open_.empty() && open_.back().kind == Kind::And && open_.back().left) {
            RefListCursor& left = *open_.back().left;
            within = left.impl()->toBitmap();
            left = within;
        }
        return from.constImpl()->getRefListWithin(*to.constImpl(), within);
    }

    const Owner& owner_;
    std::uint64_t docCount_;
    std::vector<Operator> open_;
};

template <class Owner>
RefListCursor evalText(const Owner& owner, const String& query, std::uint64_t docCount) {
    const QDomDocument document = !query ? QDomDocument() : parseXml(query, kMaxQueryDepth, Spacing::KeptInLeaves);
    const auto beforeItIsFreed = qScopeGuard([&] { flattenXml(document); });
    return owner.eval(document, docCount);
}

}  // namespace

RefListCursor Index::eval(String query, std::uint64_t docCount) const {
    return evalText(*this, query, docCount);
}

RefListCursor Index::eval(QDomNode query, std::uint64_t docCount) const {
    RefListCursor answer = Evaluator(*this, docCount).evalNode(query);
    answer.keepNot();
    return answer;
}

RefListCursor IndexList::eval(String query, std::uint64_t docCount) const {
    return evalText(*this, query, docCount);
}

RefListCursor IndexList::eval(QDomNode query, std::uint64_t docCount) const {
    RefListCursor answer = Evaluator(*this, docCount).evalNode(query);
    answer.keepNot();
    return answer;
}

evalCantOpenIndex::evalCantOpenIndex(const String& name) : Exception("Can't find Index name %1 in index list.") {
    addParam(name);
}

evalBadOperator::evalBadOperator(const String& name) : Exception("Bad Operator %1") {
    addParam(name);
}

void showQueryTree(QDomNode node, unsigned depth) {
    const QString line = QString(qsizetype{2} * depth, u' ') + node.nodeName() + u':' + node.nodeValue();
    std::puts(qUtf8Printable(line));
    std::fflush(stdout);
}

}  // namespace Ombix
