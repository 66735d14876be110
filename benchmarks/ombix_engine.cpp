/*
 * Turns the engine-neutral queries into Ombix's XML query text, builds index lists and reduces
 * matches or table cells to digests that can be compared with the other engines. A query's
 * conditions become elements joined by nested "and". The table is needed for this because a
 * condition knows its column by number and the XML refers to an index by name.
 */
#include "ombix_engine.h"

#include <QStringList>
#include <numeric>

namespace Ombix::Bench {

namespace {

QString element(const QString& name, const QString& attributes, const QString& content) {
    return '<' + name + attributes + '>' + content + "</" + name + '>';
}

// Nests to the left, two operands to an element: A, B and C under "or" give
// `<or><or>AB</or>C</or>`. A single operand comes back unwrapped, and an empty list is not
// allowed.
QString chain(const QString& name, const QStringList& operands) {
    return std::accumulate(operands.begin() + 1, operands.end(), operands.front(),
                           [&](const QString& left, const QString& right) { return element(name, {}, left + right); });
}

QString conditionText(const Condition& condition, const TableCursor& table) {
    const QString index = " index='" + QString(table.getColumnConfig(condition.column).getValue("name")) + '\'';
    QStringList terms;
    for (const std::string& value : condition.values) {
        // In a range the enclosing "ge", "le" or "lt" names the index, so the term goes without.
        terms += element("term", condition.isRange() ? QString() : index, value.c_str());
    }
    if (condition.isRange()) {
        const char* upper = condition.kind == Condition::Between ? "le" : "lt";
        return chain("and", {element("ge", index, terms[0]), element(upper, index, terms[1])});
    }
    return condition.kind == Condition::IsNot ? element("not", {}, terms[0]) : chain("or", terms);
}

}  // namespace

void buildList(const Configuration& store, const Configuration& list) {
    TableCursor table(store);
    IndexList indexes(list, true);
    indexes.build(&table);
    indexes.write();
}

String queryText(const Query& query, const TableCursor& table) {
    QStringList conditions;
    for (const Condition& condition : query.conditions) {
        conditions += conditionText(condition, table);
    }
    return chain("and", conditions);
}

String rangeChainText(unsigned length, bool nestsRight, const TableCursor& table) {
    // For two "or", left nesting gives `<or><or>AB</or>C</or>` and right nesting
    // `<or>A<or>BC</or></or>`. So the left form opens everything here and the right form closes
    // everything at the end.
    QString text = nestsRight ? "" : QString("<or>").repeated(length);
    for (unsigned link = 0; link <= length; ++link) {
        // Two seconds in every four, from 10:00 on.
        const unsigned time = 100000 + link / 900 * 10000 + link / 15 % 60 * 100 + link % 15 * 4;
        text += nestsRight && link < length ? "<or>" : "";
        text += conditionText({Clock, Condition::Between, {std::to_string(time), std::to_string(time + 1)}}, table);
        text += !nestsRight && link > 0 ? "</or>" : "";
    }
    return text.append(QString("</or>").repeated(nestsRight ? length : 0));
}

Digest visit(RefListCursor& matches, std::uint64_t from, std::uint64_t count) {
    struct : RefListCursor::forEachRef {
        bool onRef(const std::uint64_t* row, unsigned /*n*/) override {
            rows.add(*row);
            // True asks for the next match.
            return true;
        }
        Digest rows;
    } visitor;
    matches.forEach(&visitor, from, count);
    return visitor.rows;
}

Digest readEveryCell(TableCursor& table) {
    Digest cells;
    for (std::uint64_t row = 0; table.moveToRow(row); ++row) {
        for (unsigned column = 0; column < kColumnCount; ++column) {
            cells.add(isText(column) ? table.getCellBytes(column).length : table.getCellInt(column));
        }
    }
    return cells;
}

}  // namespace Ombix::Bench
