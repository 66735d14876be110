/*
 * Tests what searches put into result pages and when they refuse to answer. A small in-memory
 * table reports its cells under a chosen column number, and searches walk it either directly or
 * through the matches of an index list. The lists are built in the fixture's scratch directory,
 * some cut short or patched on purpose, and then searched against tables with fewer rows than the
 * lists cover. A result that a test receives is given back with Ombix_Result_Destroy.
 */
#include "ombix/index/search.h"

#include <cstring>

#include "support/lists.h"
#include "support/records.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

/// Each row reports its one cell as bytes, or as the text of those bytes in Latin-1, and says that it is in `column`.
class ReportingTable : public MemoryTable {
public:
    ReportingTable(std::vector<Row> rows, unsigned column, bool asText = false)
        : MemoryTable(std::move(rows)), column_(column), asText_(asText) {}

    // A missing row and a cell without data both return true without a call to the visitor, so
    // they report nothing and yet do not count as a stop.
    bool forEach(std::uint64_t row, TableCursor::forEachCell* visitor) override {
        if (!moveToRow(row)) {
            return true;
        }
        const Ref<unsigned char> bytes = getCellBytes(0);
        if (!bytes.data) {
            return true;
        }
        if (!asText_) {
            return visitor->cellBytes(row, column_, &bytes);
        }
        // Each byte widens to one 16-bit unit of the same value, so 0xE9 becomes U+00E9. The
        // vector must outlive the visitor's call, since `text` only points into it.
        const std::vector<unsigned short> units(bytes.begin(), bytes.end());
        const Ref<unsigned short> text(units.data(), bytes.length);
        return visitor->cellString(row, column_, &text);
    }

private:
    unsigned column_;
    bool asText_;
};

using SearchTest = InScratchDirectory;

Ombix_Result searchAll(std::vector<MemoryTable::Row> rows, unsigned column = 0) {
    TableCursor table(new ReportingTable(std::move(rows), column));
    return searchTable(Index(), table, "<all/>", 0, 0);
}

TEST_F(SearchTest, RowsWithoutDataAreLeftOutAndAFullPageStartsAnother) {
    // The row without data is not counted, which leaves two. The last cell alone is as large as a
    // page, so its bytes go to a second page, and the first ends with the 1 byte that precedes
    // them.
    Ombix_Result result = searchAll({{"ab"}, {std::nullopt}, {std::string(OMBIX_PAGE_BYTES, 'c')}});
    ASSERT_TRUE(result.count == 2 && result.pages == 2);
    EXPECT_EQ(asStd(Ref(result.pageTable[0].data, result.pageTable[0].used)), "\1ab\1");
    Ombix_Result_Destroy(&result);
}

TEST_F(SearchTest, ACellThatCannotBeStoredFailsTheSearch) {
    EXPECT_THROW(searchAll({{"ab"}, {std::string(OMBIX_PAGE_BYTES + 1, 'c')}}), Bounds_Error);
    EXPECT_THROW(searchAll({{"ab"}}, 1), Bounds_Error);
}

TEST_F(SearchTest, AMatchThatTheTableLacksFailsTheSearchWhateverTheWindowAndTheTable) {
    std::vector<MemoryTable::Row> built(10, {"B"});
    // The matches are rows 2 and 7, but the tables searched have only rows 0 to 3. The window {0,
    // 1} asks for row 2 alone, which is there, and must fail all the same.
    built[2] = built[7] = {"A"};
    const auto list = makeList("a", "<index tag='v' type='string'/>", built);
    const std::vector<MemoryTable::Row> rows(4, {"A"});
    const String query = "<term index='v'>A</term>";
    // The second reports nothing and stops at once, as a table over a record store does.
    for (TableCursor table : {TableCursor(new ReportingTable(rows, 0)), TableCursor(new MemoryTable(rows))}) {
        for (const auto& [from, count] : {std::pair(0, 0), {0, 1}, {1, 1}}) {
            EXPECT_THROW(static_cast<void>(searchListTable(*list, table, query, from, count)), Bounds_Error);
        }
    }
}

/// Stops a build at its report of `row`.
struct StopAtRow : IndexList::buildStatus {
    explicit StopAtRow(std::uint64_t stop) : row(stop) { interval = 1; }
    // False ends the build. With a stop at 1, rows 0 and 1 are already in the list, as the count
    // of 2 below shows.
    bool onProgress(std::uint64_t records, std::uint64_t, std::uint64_t) override { return records != row; }
    std::uint64_t row;
};

// A list's record count vouches for a search's window, so it must cover the last row that the list holds.
TEST_F(SearchTest, AListFromAStoppedOrAStructureBuildCountsItsLastRecord) {
    const std::string index = "<index tag='v' type='string'/>";
    IndexList stopped(listConfig("stopped", index), true);
    TableCursor four(new ReportingTable(std::vector<MemoryTable::Row>(4, {"A"}), 0));
    StopAtRow atRow1(1);
    ASSERT_TRUE(stopped.build(&four, &atRow1) && stopped.write());

    writeStore({{{kDown, kText, "A"}, {kUp}}, {{kDown, kText, "A"}, {kUp}}});
    IndexList structured(listConfig("structured", "<index tag='text' type='string'/>"), true);
    SCursor records(storeConfig());
    ASSERT_TRUE(structured.build(&records) && structured.write());

    TableCursor one(new ReportingTable({{"A"}}, 0));
    for (const auto& [name, tag] : {std::pair("stopped", "v"), {"structured", "text"}}) {
        const IndexList list(listConfig(name), false);
        const String query = fromStd(std::string("<term index='") + tag + "'>A</term>");
        // The window needs only row 0, which the table has, but the list reaches row 1.
        EXPECT_THROW(static_cast<void>(searchListTable(list, one, query, 0, 1)), Bounds_Error) << name;
        Ombix_Result result = searchListTable(list, four, query, 0, 0);
        EXPECT_EQ(result.count, 2U) << name;
        Ombix_Result_Destroy(&result);
    }
}

// A reader takes a reference equal to the record count, so a table of just that many rows must never see it.
TEST_F(SearchTest, ARowAtTheRecordCountFailsTheWindowThatReachesIt) {
    makeList("a", "<index tag='v' type='string'/>", std::vector<MemoryTable::Row>(10, {"A"}));
    std::string info = readFile("a.ii");
    std::uint32_t header = 0;
    std::memcpy(&header, info.data(), sizeof header);
    const std::uint64_t lastRecord = 9;
    // The 32-bit number at the start of the file locates the field. It then says 9 while the list
    // still refers to rows 0 to 9.
    std::memcpy(info.data() + header + 16, &lastRecord, sizeof lastRecord);
    writeFile("a.ii", info);

    const IndexList list(listConfig("a"), false);
    TableCursor nine(new ReportingTable(std::vector<MemoryTable::Row>(9, {"A"}), 0));
    const String query = "<term index='v'>A</term>";
    // Starting at match 5 without a limit, the window reaches row 9, which the table lacks. The
    // nine matches from 0 end at row 8.
    EXPECT_THROW(static_cast<void>(searchListTable(list, nine, query, 5, 0)), Bounds_Error);
    Ombix_Result result = searchListTable(list, nine, query, 0, 9);
    EXPECT_EQ(result.count, 9U);
    Ombix_Result_Destroy(&result);
}

// A reader takes a text up to its first 0 unit, so what follows one would be read as the next value.
TEST_F(SearchTest, TextsInPagesEndAtTheirFirstZeroUnit) {
    const std::string withZero("a\0b", 3);
    TableCursor table(new ReportingTable({{"A"}, {withZero}, {"B"}}, 0, true));
    Ombix_Result rows = searchTable(Index(), table, "<all/>", 0, 0);
    EXPECT_EQ(rows.count, 3U);
    // Each row takes a 1 byte, one unit of text and a 0 unit, so 3 * (1 + 2 + 2) = 15 bytes.
    EXPECT_EQ(asStd(Ref(rows.pageTable[0].data, rows.pageTable[0].used)),
              std::string("\1A\0\0\0\1a\0\0\0\1B\0\0\0", 15));
    Ombix_Result_Destroy(&rows);

    const auto list = makeList("a", "<index type='string'/>", {{"A"}, {withZero}, {"B"}});
    Ombix_Result terms;
    list->openIndex(0).getTerms(0, 10, false, &terms);
    EXPECT_EQ(terms.count, 3U);
    EXPECT_EQ(asStd(Ref(terms.pageTable[0].data, terms.pageTable[0].used)), std::string("A\0\0\0B\0\0\0a\0\0\0", 12));
    Ombix_Result_Destroy(&terms);
}

TEST_F(SearchTest, LongTermsAreCut) {
    const auto list = makeList("a", "<index type='string'/>", {{std::string(200, 'x')}});
    Ombix_Result result;
    list->openIndex(0).getTerms(0, 9, false, &result);
    // Of the 200 units 128 are kept, and a 0 unit ends them.
    EXPECT_TRUE(result.count == 1 && result.pageTable[0].used == 2 * 129);
    Ombix_Result_Destroy(&result);
}

}  // namespace
}  // namespace Ombix
