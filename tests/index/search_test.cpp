#include "ombix/index/search.h"

#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

/// Each row reports its one cell as bytes, and says that it is in `column`.
class ReportingTable : public MemoryTable {
public:
    ReportingTable(std::vector<Row> rows, unsigned column) : MemoryTable(std::move(rows)), column_(column) {}

    bool forEach(std::uint64_t row, TableCursor::forEachCell* visitor) override {
        if (!moveToRow(row)) {
            return true;
        }
        const Ref<unsigned char> bytes = getCellBytes(0);
        return !bytes.data || visitor->cellBytes(row, column_, &bytes);
    }

private:
    unsigned column_;
};

using SearchTest = InScratchDirectory;

Ombix_Result searchAll(std::vector<MemoryTable::Row> rows, unsigned column = 0) {
    TableCursor table(new ReportingTable(std::move(rows), column));
    return searchTable(Index(), table, "<all/>", 0, 0);
}

TEST_F(SearchTest, RowsWithoutDataAreLeftOutAndAFullPageStartsAnother) {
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

TEST_F(SearchTest, LongTermsAreCut) {
    const auto list = makeList("a", "<index type='string'/>", {{std::string(200, 'x')}});
    Ombix_Result result;
    list->openIndex(0).getTerms(0, 9, false, &result);
    EXPECT_TRUE(result.count == 1 && result.pageTable[0].used == 2 * 129);
    Ombix_Result_Destroy(&result);
}

}  // namespace
}  // namespace Ombix
