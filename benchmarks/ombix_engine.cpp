#include "ombix_engine.h"

#include <QStringList>
#include <numeric>

namespace Ombix::Bench {

namespace {

QString element(const QString& name, const QString& attributes, const QString& content) {
    return '<' + name + attributes + '>' + content + "</" + name + '>';
}

QString chain(const QString& name, const QStringList& operands) {
    return std::accumulate(operands.begin() + 1, operands.end(), operands.front(),
                           [&](const QString& left, const QString& right) { return element(name, {}, left + right); });
}

QString conditionText(const Condition& condition, const TableCursor& table) {
    const QString index = " index='" + QString(table.getColumnConfig(condition.column).getValue("name")) + '\'';
    QStringList terms;
    for (const std::string& value : condition.values) {
        terms += element("term", condition.kind == Condition::Between ? QString() : index, value.c_str());
    }
    if (condition.kind == Condition::Between) {
        return chain("and", {element("ge", index, terms[0]), element("le", index, terms[1])});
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

Digest visit(RefListCursor matches) {
    struct : RefListCursor::forEachRef {
        bool onRef(const std::uint64_t* row, unsigned /*n*/) override {
            rows.add(*row);
            return true;
        }
        Digest rows;
    } visitor;
    matches.forEach(&visitor);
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
