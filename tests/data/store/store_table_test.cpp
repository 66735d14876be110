/*
 * Reads stores as tables, one row for each record and one column for each kind with a type, and
 * checks the cells as text, bytes and numbers. The small stores are written first with writeStore
 * and then opened by a table over the same files, while the larger ones are frozen copies. Since a
 * kind can occur several times in a record, a cell is a list of slots, and much here pins down
 * when a step adds a slot and what an absent one looks like.
 */
#include "ombix/data/store/store_table.h"

#include <algorithm>
#include <numeric>
#include <sstream>

#include "support/records.h"

namespace Ombix {
namespace {

using StoreTable = InScratchDirectory;

// Puts a cell in quotes only if it holds a comma, as one with several values does: the cells "a"
// and "1,2" give a,"1,2".
std::string csvRow(const TableCursor& table) {
    std::string row;
    for (unsigned column = 0; column < table.getColumnCount(); ++column) {
        const std::string cell = asStd(table.getCellStr(column));
        row += (column > 0 ? "," : "") + (cell.find(',') == std::string::npos ? cell : '"' + cell + '"');
    }
    return row;
}

TEST_F(StoreTable, TheFrozenOrdersReadAsTheirCsvInAnyOrder) {
    copyFrozenFiles("orders");
    std::istringstream csv(readFile("orders.csv"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(csv, line);) {
        rows.push_back(line);
    }
    // The first line holds the column names, so without this each row would be compared with the
    // one before it.
    rows.erase(rows.begin());
    std::vector<unsigned> order(rows.size());
    std::iota(order.begin(), order.end(), 0);

    TableCursor table(Configuration("<store dt='orders.xml'/>"));
    ASSERT_EQ(table.getRowCount(), rows.size());
    // The group "leg" has no type and takes no column, which puts "change" fifth.
    EXPECT_EQ(table.getColumnConfig(4).getValue("tag"), "change");
    // The first pass goes in order and the second jumps about, to catch state left over from the
    // row before. The generator has its default seed, so a failure repeats.
    for (int pass = 0; pass < 2; ++pass, std::shuffle(order.begin(), order.end(), std::mt19937())) {
        for (const unsigned row : order) {
            ASSERT_TRUE(table.moveToRow(row));
            ASSERT_EQ(csvRow(table), rows[row]) << row;
        }
    }

    table.moveToRow(9);
    // A copy has its own position. Its failed move, to one row past the end, leaves it on row 9,
    // and so does the move of the original to row 2050, which lies on another page.
    TableCursor copy = table;
    EXPECT_FALSE(copy.moveToRow(rows.size()));
    EXPECT_TRUE(table.moveToRow(2050));
    EXPECT_EQ(csvRow(copy), rows[9]);
    // The class tree holds no "store" element.
    EXPECT_THROW(TableCursor(Configuration(String(readFile("orders.xml").c_str()))), stdCursor<std_ct_info>::cantOpen);
}

TEST_F(StoreTable, AFileThatFailsIsNamedAndItsBytesAreShownAsText) {
    copyFrozenFiles("orders");
    // The text starts with the terminal sequence that clears the screen, so it must be escaped
    // before it is shown. A message quotes 1000 characters of it: the 4 of the sequence and 996 of
    // the others, then three dots.
    writeFile("binary.dt", "\x1B[2J" + std::string(3000, '\x9B'));
    for (const auto& [xml, pattern] : std::vector<std::pair<std::string, std::string>>{
             {"<store dt='no.dt'/>", R"(Can't open file "no\.dt" for sequential read)"},
             {"<store dt='orders.dt'/>", R"(dt="orders.dt".*attribute "store" in XML fragment " <class_tree>)"},
             {"<store dt='binary.dt'/>", R"(dt="binary\.dt".*XML Error.* in "\\x1B\[2J(\\x9B){996}\.\.\.")"},
         }) {
        std::string causes;
        try {
            const TableCursor table{Configuration(String(xml.c_str()))};
        } catch (const Exception& error) {
            // Follows the chain from the outermost error to its first cause, as the pattern may
            // span several of them. If nothing is thrown, the text stays empty and the match
            // fails.
            for (Exception cause = error; !!cause; cause = cause.why()) {
                causes += std::string(cause.what()) + '\n';
            }
        }
        EXPECT_THAT(causes, testing::ContainsRegex(pattern)) << causes;
    }
}

TEST_F(StoreTable, CellsHaveASlotForEachValueAndEachGap) {
    // The columns are text, signed and unsigned. The second round passes over the signed one.
    writeStore({{{kDown, kText, "ab"},
                 {kNext, kSigned, "5"},
                 {kNext, kText, "cde"},
                 {kNext, kUnsigned},
                 {kUp},
                 {kDown, kSigned, "-7"},
                 {kUp}}});
    Table_From_SCursor table(storeConfig("delim=';:'"));
    ASSERT_TRUE(table.moveToRow(0));
    EXPECT_EQ(table.getCellStr(kText), "ab;cde");
    EXPECT_EQ(asStd(table.getCellBytes(kText)), "ab;cde");
    EXPECT_EQ(asStd(table.getValueBytes(kText, 1)), "cde");
    // The signed kind has three slots: 5 in the first round, a gap in the second, where the record
    // goes from text straight to unsigned, and -7 after the step up. Only the first character of
    // delim joins them.
    EXPECT_EQ(table.getCellStr(kSigned), "5;;-7");
    EXPECT_EQ(asStd(table.getCellBytes(kSigned)), asStd(bytesOf(std::array<std::int64_t, 3>{5, 0, -7})));
    EXPECT_EQ(table.getValueCount(kSigned), 3);
    // A number that is visited without content reads as 0, unlike a gap, which reads as empty
    // text.
    EXPECT_EQ(table.getCellStr(kUnsigned), "0");

    bool ok = false;
    // A cell asked for a single number gives its last value.
    EXPECT_EQ(table.getCellInt(kSigned, &ok), -7);
    EXPECT_TRUE(ok);
    // The gap at index 1 gives 0 and clears ok, which alone tells it from a stored 0. The call
    // comes first in the condition, so ok is set before it is read.
    EXPECT_FALSE(table.getValueInt(kSigned, 1, &ok) != 0 || ok);
    EXPECT_FALSE(table.getCellInt(kText, &ok) != 0 || ok);
    EXPECT_FALSE(table.getCellInt(3, &ok) != 0 || ok);
    EXPECT_TRUE(!table.getCellStr(3) && !table.getCellBytes(3).data && !table.getColumnConfig(3));
}

TEST_F(StoreTable, ACellOfAbsentSlotsAloneHoldsNoData) {
    // The second record passes over the signed column twice on its way to the unsigned one, the third once before
    // its signed value. The fourth has the third's values in another order, and passes over nothing.
    writeStore({{{kDown, kText, "a"}, {kNext, kSigned, "1"}, {kNext, kUnsigned, "2"}, {kUp}},
                {{kDown, kText, "b"}, {kNext, kUnsigned, "3"}, {kNext, kText, "c"}, {kNext, kUnsigned, "4"}, {kUp}},
                {{kDown, kText, "d"}, {kNext, kUnsigned, "5"}, {kNext, kSigned, "6"}, {kUp}},
                {{kDown, kText, "d"}, {kNext, kSigned, "6"}, {kNext, kUnsigned, "5"}, {kUp}}});
    Table_From_SCursor table(storeConfig());
    ASSERT_TRUE(table.moveToRow(1));
    // Both gaps are counted, yet the text is empty rather than a lone delimiter, and the bytes are
    // null rather than two zeros.
    EXPECT_EQ(table.getValueCount(kSigned), 2);
    EXPECT_EQ(table.getCellStr(kSigned), "");
    EXPECT_EQ(table.getCellBytes(kSigned).length, 0);
    EXPECT_EQ(table.getCellBytes(kSigned).data, nullptr);
    EXPECT_EQ(table.getCellStr(kText), "b,c");

    // Beside a value, an absent one keeps its place.
    ASSERT_TRUE(table.moveToRow(2));
    EXPECT_EQ(table.getCellStr(kSigned), ",6");
    EXPECT_EQ(asStd(table.getCellBytes(kSigned)), asStd(bytesOf(std::array<std::int64_t, 2>{0, 6})));
    ASSERT_TRUE(table.moveToRow(3));
    // The same values without a gap must not pick up the slot of the row before.
    EXPECT_EQ(table.getCellStr(kSigned), "6");
}

TEST_F(StoreTable, ComingBackUpAddsASlotOnlyWithContent) {
    writeStore({{{kDown, kSigned, "1"}, {kDown, kText}, {kUp, kSigned}, {kDown, kText}, {kUp, kSigned, "2"}, {kUp}}});
    Table_From_SCursor table(storeConfig());
    ASSERT_TRUE(table.moveToRow(0));
    // The first return to the signed element brings no content and adds no slot; otherwise the
    // cell would read "1,,2".
    EXPECT_EQ(table.getCellStr(0), "1,2");
}

TEST_F(StoreTable, AnEmptyStoreHasNoRows) {
    writeStore({});
    Table_From_SCursor table(storeConfig());
    EXPECT_EQ(table.getRowCount(), 0);
    EXPECT_FALSE(table.moveToRow(0));
    EXPECT_TRUE(!table);
}

}  // namespace
}  // namespace Ombix
