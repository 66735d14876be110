/*
 * Builds index lists over record stores and checks their answers against ones reached without
 * them. One test scans the orders with a predicate for each query, and uses the query's result to
 * cull both a table and a structure cursor, which must then yield just the scanned matches in
 * order. The other checks, for a list built from either kind of cursor, that a missing number is
 * no match. In both, the writing list goes out of scope before its files are opened for reading.
 */
#include <algorithm>
#include <functional>

#include "ombix/index/cull.h"
#include "ombix/index/index_list.h"
#include "samples/orders.h"
#include "samples/quotes.h"
#include "support/lists.h"
#include "support/records.h"

namespace Ombix {
namespace {

using StoreSearch = InScratchDirectory;

constexpr unsigned kOrders = 4500;
enum Column : unsigned { kId, kDesk, kBatch, kSymbol, kChange };

QStringList valuesOf(const TableCursor& table, Column column) {
    return QString(table.getCellStr(column)).split(u',', Qt::SkipEmptyParts);
}

// An order without changes gives false, which is why the negated query below expects such an order
// to match.
bool hasChangeBelow(const TableCursor& table, int limit) {
    const QStringList changes = valuesOf(table, kChange);
    return std::any_of(changes.begin(), changes.end(), [=](const QString& change) { return change.toInt() < limit; });
}

TEST_F(StoreSearch, AListBuiltFromAStoreAnswersAsAScanDoesAndCullsToThoseRecords) {
    const Configuration store = Samples::writeOrders(kOrders, "s");
    writeFile("s.xml", asStd(store.toString()));
    const std::vector<Record> records = readStore();
    const Configuration config(R"(
        <index_list ii="s.ii" id="s.id">
            <index tag="id" type="unsigned"/>
            <index tag="desk" type="string"/>
            <index tag="batch" type="unsigned" rle="T"/>
            <group tag="leg"><index tag="symbol" type="string"/><index tag="change" type="signed"/></group>
        </index_list>)");
    {
        SCursor cursor(store);
        IndexList list(config, true);
        ASSERT_TRUE(list.build(&cursor) && list.write());
    }
    const IndexList list(config, false);
    TableCursor table(Configuration("<store dt='s.xml'/>"));
    const QString symbol = QString::fromStdString(Samples::symbolOfRank(7));

    // Each predicate reads whatever row `table` stands on, so it means something only after the
    // scan's moveToRow.
    const std::vector<std::pair<QString, std::function<bool()>>> queries{
        {"<term index='id'>74499</term>", [&] { return table.getCellInt(kId) == 74499; }},
        {"<term index='batch'>20</term>", [&] { return table.getCellInt(kBatch) == 20; }},
        {"<term index='leg.symbol'>" + symbol + "</term>", [&] { return valuesOf(table, kSymbol).contains(symbol); }},
        {"<and><term index='desk'>FX</term><lt index='leg.change'><term>-900</term></lt></and>",
         [&] { return table.getCellStr(kDesk) == "FX" && hasChangeBelow(table, -900); }},
        {"<not><lt index='leg.change'><term>900</term></lt></not>", [&] { return !hasChangeBelow(table, 900); }}};
    for (const auto& [query, matches] : queries) {
        SCOPED_TRACE(query.toStdString());
        // A negation needs the number of records to know which ones are left over.
        const RefListCursor result = list.eval(String(query), kOrders);
        SCursor culled = Cull(SCursor(store), result, 1);
        TableCursor rows = Cull(table, result);
        culled.next();
        std::uint64_t found = 0;
        for (unsigned row = 0; table.moveToRow(row); ++row) {
            if (matches()) {
                // The culled table numbers its rows anew from 0, so the first match of the scan
                // must be its row 0, the second its row 1.
                ASSERT_TRUE(rows.moveToRow(found++));
                ASSERT_EQ(rows.getCellInt(kId), table.getCellInt(kId));
                // Reading from the culled cursor leaves out the record's last step, so the
                // expected copy drops it too.
                ASSERT_EQ(readRecord(culled), Record(records[row].begin(), records[row].end() - 1));
            }
        }
        EXPECT_GT(found, 0);
        // The scan cannot notice surplus matches after its own last one, but the count does.
        EXPECT_EQ(result.getCount(), found);
        EXPECT_EQ(levelOf(culled), 0);
    }
}

TEST_F(StoreSearch, ARecordWithoutANumberIsFoundByNoneOfItsIndex) {
    // The second record has no signed value, but an unsigned one after it.
    writeStore({{{kDown, kText, "a"}, {kNext, kSigned, "1"}, {kNext, kUnsigned, "2"}, {kUp}},
                {{kDown, kText, "b"}, {kNext, kUnsigned, "3"}, {kUp}},
                {{kDown, kText, "c"}, {kNext, kSigned, "-4"}, {kNext, kUnsigned, "5"}, {kUp}}});
    writeFile("s.xml", asStd(storeConfig().toString()));
    const Configuration config(R"(
        <index_list ii="s.ii" id="s.id">
            <index tag="text" type="string"/><index tag="signed" type="signed"/><index tag="unsigned" type="unsigned"/>
        </index_list>)");
    for (const bool fromTable : {true, false}) {
        SCOPED_TRACE(fromTable ? "from the table" : "from the structure cursor");
        {
            IndexList list(config, true);
            TableCursor table(Configuration("<store dt='s.xml'/>"));
            SCursor cursor(storeConfig());
            ASSERT_TRUE(fromTable ? list.build(&table) : list.build(&cursor));
            ASSERT_TRUE(list.write());
        }
        const IndexList list(config, false);
        // The signed values are 1, none and -4. So 0 finds nothing, below 500 leaves out record 1,
        // and negating "at least -10", which holds for both 1 and -4, leaves record 1 alone. The
        // last query shows that its unsigned 3 is indexed all the same.
        for (const auto& [query, expected] : std::vector<std::pair<const char*, Refs>>{
                 {"<term index='signed'>0</term>", {}},
                 {"<lt index='signed'><term>500</term></lt>", {0, 2}},
                 {"<not><ge index='signed'><term>-10</term></ge></not>", {1}},
                 {"<term index='unsigned'>3</term>", {1}},
             }) {
            EXPECT_EQ(refsOf(list.eval(query, 3)), expected) << query;
        }
    }
}

}  // namespace
}  // namespace Ombix
