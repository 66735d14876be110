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
        moveToRow(row);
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

TEST_F(SearchTest, AMatchThatTheTableLacksFailsTheSearch) {
    std::vector<MemoryTable::Row> built(10, {"B"});
    built[2] = built[7] = {"A"};
    const auto list = makeList("a", "<index tag='v' type='string'/>", built);
    TableCursor table(new ReportingTable(std::vector<MemoryTable::Row>(4, {"A"}), 0));
    const String query = "<term index='v'>A</term>";
    EXPECT_THROW(static_cast<void>(searchListTable(*list, table, query, 0, 0)), Bounds_Error);
    Ombix_Result result = searchListTable(*list, table, query, 0, 1);
    EXPECT_EQ(result.count, 1U);
    Ombix_Result_Destroy(&result);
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
