/*
 * Reads a table of quotes from an index file and a block file through TableCursor, and compares
 * rows with the lines of a CSV copy, with generated quotes or with values packed by hand. The
 * fixture copies the frozen files into the scratch directory and keeps the CSV lines as the
 * expected rows. Both forms of rowText() produce the same comma-separated line, and CellLog
 * records what the visitor interface reports. Further tests damage single bytes, copy and replace
 * handles during a traversal, and check that a failed move leaves the cursor where it was.
 */
#include "ombix/data/quote_table.h"

#include <sstream>
#include <thread>

#include "ombix/data/quote_file.h"
#include "ombix/index/index.h"
#include "ombix/util/mem_bit_stream.h"
#include "samples/quotes.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Rows 0 to 79 lie in the first block, so a move from row 3 to this one forces another block to be
// loaded. The number belongs to the frozen files and changes with them.
constexpr unsigned kFirstRowOfSecondBlock = 80;

std::string rowText(const TableCursor& table) {
    std::string text;
    for (unsigned column = 0; column < table.getColumnCount(); ++column) {
        text += (column > 0 ? "," : "") + asStd(table.getCellStr(column));
    }
    return text;
}

// Month, day and hour are columns of their own, derived from date and time: 20050228 gives 2 and
// 28, and 104033 gives 10. The plus sign before mode makes even a character type print as a
// number.
std::string rowText(const Samples::Quote& quote) {
    std::ostringstream text;
    text << quote.symbol << ',' << quote.date << ',' << quote.date / 100 % 100 << ',' << quote.date % 100 << ','
         << quote.exchange << ',' << quote.time << ',' << quote.time / 10000 << ',' << quote.bid << ',' << quote.bidSize
         << ',' << quote.offer << ',' << quote.offerSize << ',' << +quote.mode << ',' << quote.mmid;
    return text.str();
}

/// Notes each cell as column, kind and value.
class CellLog : public TableCursor::forEachCell {
public:
    bool cellBytes(std::uint64_t /*row*/, unsigned column, const Ref<unsigned char>* bytes) override {
        return note(column, 'b', asStd(*bytes));
    }
    bool cellTime(std::uint64_t /*row*/, unsigned column, Time time) override {
        return note(column, 't', std::to_string(time.getHMSF(0)));
    }
    bool cellDate(std::uint64_t /*row*/, unsigned column, Date date) override {
        return note(column, 'd', std::to_string(date.getYMD()));
    }
    bool cellInt(std::uint64_t /*row*/, unsigned column, std::int64_t value) override {
        return note(column, 'i', std::to_string(value));
    }
    bool cellString(std::uint64_t /*row*/, unsigned column, const Ref<unsigned short>* units) override {
        return note(column, 's', {units->begin(), units->end()});
    }

    std::string text;
    unsigned lastWanted = ~0U;
    // Runs after the cell is noted and before the table gets its answer, so a test can disturb the
    // table in the middle of a row.
    std::function<void(unsigned column)> meanwhile = [](unsigned) {};

private:
    bool note(unsigned column, char kind, const std::string& value) {
        text += std::to_string(column) + kind + value + ' ';
        meanwhile(column);
        // True asks for more cells. With lastWanted at 1, column 0 gives true and column 1 false,
        // so two cells are noted; the default is too large to be reached.
        return column < lastWanted;
    }
};

class QuoteTable : public InScratchDirectory {
protected:
    QuoteTable() {
        copyFrozenFiles("quotes");
        std::istringstream csv(readFile("quotes.csv"));
        std::getline(csv, names_);
        for (std::string line; std::getline(csv, line);) {
            rows_.push_back(line);
        }
    }

    static TableCursor open() { return Samples::quoteStore("quotes.di", "quotes.dd"); }

    // Overwrites bytes in place, so the file keeps its length and only its content changes.
    static void patch(const std::string& path, std::size_t position, std::string_view bytes) {
        writeFile(path, readFile(path).replace(position, bytes.size(), bytes));
    }

    std::string names_;
    std::vector<std::string> rows_;
};

TEST_F(QuoteTable, ReadsTheFrozenFilesInAnyOrder) {
    TableCursor table = open();
    ASSERT_EQ(table.getRowCount(), rows_.size());
    for (std::size_t step = 0; step < rows_.size(); ++step) {
        // Steps of 77 wrap around at the row count, so the moves go backwards as well as forwards.
        const std::size_t row = (100 + step * 77) % rows_.size();
        ASSERT_TRUE(table.moveToRow(row));
        EXPECT_EQ(rowText(table), rows_[row]);
    }
    const std::string last = rowText(table);
    EXPECT_FALSE(table.moveToRow(rows_.size()) || table.moveToRow(~std::uint64_t{0}));
    EXPECT_EQ(rowText(table), last);
}

TEST_F(QuoteTable, DescribesItselfAndRefusesChanges) {
    TableCursor table = open();
    std::string names;
    std::string types;
    for (unsigned column = 0; column < table.getColumnCount(); ++column) {
        names += (column > 0 ? "," : "") + asStd(table.getColumnConfig(column).getValue("name"));
        types += asStd(table.getColumnConfig(column).getValue("type")) + ' ';
    }
    EXPECT_EQ(names, names_);
    EXPECT_EQ(types,
              "text date unsigned unsigned text time unsigned unsigned unsigned unsigned unsigned unsigned text ");
    EXPECT_TRUE(!table.getColumnConfig(13));
    EXPECT_EQ(table.getName(), "Quotes");
    EXPECT_EQ(table.getConfig().getValue("name"), "Quotes");
    EXPECT_FALSE(table.addRow() || table.addColumn(Configuration()) || table.setCell(0, 1) || table.setCell(0, "x"));
}

TEST_F(QuoteTable, GivesEachCellAsBytesAndAsANumber) {
    TableCursor table = open();
    bool isNumber = true;
    // Before the first move the cursor is on no row: all 13 cells are empty, and their bytes are a
    // null pointer.
    EXPECT_EQ(rowText(table), ",,,,,,,,,,,,");
    EXPECT_EQ(table.getCellBytes(1).data, nullptr);

    ASSERT_TRUE(table.moveToRow(3));
    const auto number = [](std::uint64_t value, unsigned width) {
        return std::pair{asStd(bytesOf(value, width)), value};
    };
    // Each cell is paired with its bytes and its number; text has no number and gives 0 with
    // isNumber false. The last pair is column 13, one past the end, which behaves like an empty
    // cell.
    const std::vector<std::pair<std::string, std::uint64_t>> cells{
        {"A", 0},       {asStd(bytesOf(Date(20050228))), 20050228},
        number(2, 4),   number(28, 4),
        {"M", 0},       {asStd(bytesOf(Time(104033))), 104033},
        number(10, 4),  number(8325000000, 6),
        number(250, 4), number(8450000000, 6),
        number(15, 4),  number(12, 1),
        {"MADF", 0},    {"", 0},
    };
    for (unsigned column = 0; column < cells.size(); ++column) {
        EXPECT_EQ(asStd(table.getCellBytes(column)), cells[column].first) << column;
        EXPECT_EQ(table.getCellInt(column, &isNumber), cells[column].second) << column;
        // Works as a test only because no numeric cell of row 3 is 0.
        EXPECT_EQ(isNumber, cells[column].second != 0) << column;
    }
}

TEST_F(QuoteTable, ReportsEachCellByItsKindUntilTheVisitorStops) {
    TableCursor table = open();
    CellLog log;
    EXPECT_TRUE(table.impl()->forEach(3, &log));
    EXPECT_EQ(log.text,
              "0sA 1d20050228 2i2 3i28 4sM 5t104033 6i10 7i8325000000 8i250 9i8450000000 10i15 11i12 12sMADF ");
    log = CellLog();
    log.lastWanted = 1;
    EXPECT_FALSE(table.impl()->forEach(0, &log));
    EXPECT_EQ(log.text, "0sA 1d20050228 ");
    // forEach() throws for a row past the end, where moveToRow() just returns false.
    EXPECT_THROW(table.impl()->forEach(rows_.size(), &log), Bounds_Error);
}

TEST_F(QuoteTable, WithoutFlagsOrListedCodesCellsHaveNoData) {
    std::string index(kQuoteHeaderBytes + 2, 0);
    index[0] = 1;
    writeFile("quotes.di", index);
    std::vector<unsigned char> block(kQuoteBlockBytes);
    MemBitStream header(&block);
    header.addBits(QuoteBits::kLength, 100U);
    // The date is stored without its century: 10203 reads back as 20010203. Further down, letter
    // 25 is Z, counted from A as 0, and the price 1234 with code 7 reads back as 1234000000.
    // Columns 4, 11 and 12 have no data, so the visitor never hears of them, while rowText() shows
    // them empty.
    header.addBits(QuoteBits::kDate, 10203U);
    header.addVar(0U);
    header.addBits(QuoteBits::kLetter, 25U);
    header.addBits(QuoteBits::kTime, 235959U);
    header.addVar(1U);
    header.addVar(2U);
    header.addBits(QuoteBits::kMode, 7U);
    header.addBits(QuoteBits::kMmid, 31U);
    header.addBits(QuoteBits::kPriceCode, 7U);
    header.addVar(1234U);
    writeFile("quotes.dd", {block.begin(), block.end()});

    TableCursor table = open();
    CellLog log;
    EXPECT_TRUE(table.impl()->forEach(0, &log));
    EXPECT_EQ(log.text, "0sZ 1d20010203 2i2 3i3 5t235959 6i23 7i1234000000 8i1 9i1234000000 10i2 ");
    EXPECT_EQ(rowText(table), "Z,20010203,2,3,,235959,23,1234000000,1,1234000000,2,,");
    EXPECT_EQ(table.getCellBytes(4).data, nullptr);
}

TEST(QuoteTime, CarriesIntoMinutesAndHoursButNotDays) {
    EXPECT_EQ(addSecondsToTime(93030, 30), 93100U);
    // 9:59:59 plus 2:59:59 is 12:59:58. The hour is not wrapped at midnight, so two seconds after
    // 23:59:59 the result is 24:00:01.
    EXPECT_EQ(addSecondsToTime(95959, 2 * 3600 + 3599), 125958U);
    EXPECT_EQ(addSecondsToTime(235959, 2), 240001U);
}

TEST_F(QuoteTable, ReadsWhatTheSampleWriterWrote) {
    for (const unsigned count : {0, 1, 100000}) {
        TableCursor table = Samples::writeQuotes(count, "made.di", "made.dd");
        ASSERT_EQ(table.getRowCount(), count);
        std::uint64_t row = 0;
        Samples::makeQuotes(count, [&](const Samples::Quote& quote) {
            ASSERT_TRUE(table.moveToRow(row));
            // Each row is moved to, but only rows 0, 7, 14 and so on are compared as text. The
            // increment sits in the condition, so it happens for the skipped rows too.
            if (row++ % 7 == 0) {
                ASSERT_EQ(rowText(table), rowText(quote));
            }
        });
    }
}

TEST_F(QuoteTable, ReadsLongSymbolsAndChangesOfTickAndDate) {
    // Each symbol covers two rows whose exchange and prices differ, and the rows of A are also
    // years apart, so a value wrongly carried over from the row before would show up here.
    const std::vector<Samples::Quote> quotes{
        {"ABCDEFGHIJKLMNO", 20000101, 'N', 10000, 0, 0, 0, ~0U, 12, "FOX"},
        {"ABCDEFGHIJKLMNO", 20000101, 'T', 230000, 1562500, 1, 3125000, 1, 29, ""},
        {"A", 20000102, 'N', 90000, 500 * Samples::kCent, 1, 600 * Samples::kCent, 1, 1, "ALFA"},
        {"A", 20061231, 'D', 80000, 400 * Samples::kCent, 1, 400 * Samples::kCent, 1, 1, ""},
    };
    Samples::QuoteWriter writer("quotes.di", "quotes.dd", Samples::quoteCodes());
    for (const Samples::Quote& quote : quotes) {
        writer.add(quote);
    }
    writer.finish();
    TableCursor table = open();
    for (std::size_t row = 0; row < quotes.size(); ++row) {
        ASSERT_TRUE(table.moveToRow(row));
        EXPECT_EQ(rowText(table), rowText(quotes[row]));
    }
}

TEST_F(QuoteTable, CopiesMoveApartEvenOnOtherThreads) {
    auto original = std::make_unique<TableCursor>(Samples::quoteStore("quotes.di", "quotes.dd"));
    ASSERT_TRUE(original->moveToRow(5));
    TableCursor first = *original;
    TableCursor second = *original;
    EXPECT_TRUE(!first.getConfig());
    first.impl();
    ASSERT_TRUE(second.moveToRow(200));
    EXPECT_EQ(rowText(*original), rows_[5]);
    original.reset();
    EXPECT_EQ(rowText(first), rows_[5]);

    const auto jump = [this](TableCursor* table) {
        // Each thread runs through the length of the table 200 times in steps of 121 rows, so any
        // position that the two copies still shared would give wrong rows.
        for (std::size_t row = 0; row < 200 * rows_.size(); row += 121) {
            ASSERT_TRUE(table->moveToRow(row % rows_.size()));
            ASSERT_EQ(rowText(*table), rows_[row % rows_.size()]);
        }
    };
    // Declared after both tables, so it joins before they are destroyed.
    const std::jthread other(jump, &first);
    jump(&second);
}

TEST_F(QuoteTable, ReadingCellsChangesNothingThatCopiesShare) {
    TableCursor table = open();
    ASSERT_TRUE(table.moveToRow(5));
    // Compares the cursor object byte by byte, which covers its own members but not what they
    // point to.
    const auto state = [&] { return asStd(bytesOf(*table.constImpl(), sizeof(Quote_Cursor))); };
    const std::string before = state();
    for (unsigned column = 0; column < table.getColumnCount(); ++column) {
        static_cast<void>(table.getCellBytes(column));
    }
    EXPECT_TRUE(state() == before);
}

TEST_F(QuoteTable, AVisitorMayCopyMoveAndReplaceTheHandle) {
    RefListCursor all = Index().eval("<all/>", rows_.size());
    CellLog undisturbed;
    // Rows 78 to 81 straddle the block boundary at 80.
    ASSERT_TRUE(open().forEach(&undisturbed, &all, 78, 4));

    TableCursor table = open();
    std::vector<TableCursor> bookmarks;
    CellLog log;
    log.meanwhile = [&](unsigned column) {
        if (column == 0) {
            // Taken on the first cell of a row, so each copy must stay on that row while the
            // handle goes on to the next.
            bookmarks.emplace_back() = table;
        }
    };
    ASSERT_TRUE(table.forEach(&log, &all, 78, 4));
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(rowText(bookmarks.at(i)), rows_[78 + i]);
    }
    EXPECT_EQ(rowText(table), rows_[81]);

    log.text.clear();
    log.meanwhile = [&](unsigned column) {
        const TableCursor copy = table;
        // Every cell sends the handle to row 200 while a copy is alive, and column 5 replaces it
        // altogether. The log must still match the undisturbed one.
        EXPECT_TRUE(table.moveToRow(200));
        if (column == 5) {
            table = open();
        }
    };
    EXPECT_TRUE(table.forEach(&log, &all, 78, 4));
    EXPECT_EQ(log.text, undisturbed.text);
}

TEST_F(QuoteTable, AnUnreadableBlockLeavesTheTableOnItsRow) {
    // One byte short of two full blocks: the store still opens and the first block can be read.
    // For the second, moveToRow() returns false and forEach() throws.
    std::filesystem::resize_file("quotes.dd", 2 * kQuoteBlockBytes - 1);
    TableCursor table = open();
    CellLog log;
    ASSERT_TRUE(table.moveToRow(3));
    EXPECT_FALSE(table.moveToRow(kFirstRowOfSecondBlock));
    EXPECT_THROW(table.impl()->forEach(kFirstRowOfSecondBlock, &log), File_Cant_Read);
    EXPECT_EQ(rowText(table), rows_[3]);
}

TEST_F(QuoteTable, ADamagedBlockThrowsEveryTimeAndLeavesTheTableOnItsRow) {
    using namespace std::string_view_literals;
    // The string_view suffix keeps the zero bytes in the patterns. The offset kQuoteBlockBytes is
    // the start of the second block; 0x51 in the index is 81, one more than the 80 rows of the
    // first block.
    const std::vector<std::tuple<const char*, std::size_t, std::string_view, const char*>> damages{
        {"quotes.dd", kQuoteBlockBytes, "\1\0"sv, "without group headers"},
        {"quotes.dd", kQuoteBlockBytes, "\6\0"sv, "BitStream corrupt"},
        {"quotes.dd", kQuoteBlockBytes, "\xFF\xFF"sv, "BitStream corrupt"},
        {"quotes.dd", kQuoteBlockBytes + 4, "\x2A"sv, "symbol too long"},
        {"quotes.di", 4, "\x51"sv, "longer than its block"},
    };
    for (const auto& [path, position, bytes, message] : damages) {
        copyFrozenFiles("quotes");
        patch(path, position, bytes);
        TableCursor table = open();
        ASSERT_TRUE(table.moveToRow(3));
        // The second attempt shows that a block that failed is not taken for a loaded one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THAT([&] { table.moveToRow(kFirstRowOfSecondBlock); }, ThrowsMessage<Exception>(HasSubstr(message)));
        }
        EXPECT_EQ(rowText(table), rows_[3]);
    }
}

TEST_F(QuoteTable, ADamagedIndexFileDoesNotOpen) {
    const std::string sound = readFile("quotes.di");
    const auto with = [&](std::size_t position, char byte) { return std::string(sound).replace(position, 1, 1, byte); };
    for (const std::string& damaged : {
             std::string(), sound.substr(0, 40), sound.substr(0, kQuoteHeaderBytes),  // rows, but no block
             sound.substr(0, sound.size() - 1),  // fewer blocks than the data file has
             with(4, 79),                        // fewer rows than the first block has
             with(6, 1),                         // more rows than the last block can have
             with(12, '\xFF'),                   // exchanges beyond the header
             with(27, 60),                       // MMIDs beyond the header
         }) {
        writeFile("quotes.di", damaged);
        Configuration store = Samples::quoteStore("quotes.di", "quotes.dd");
        // Built directly and not through TableCursor, so the File_Corrupt arrives without being
        // wrapped in cantOpen.
        EXPECT_THROW(Quote_Cursor{&store}, File_Corrupt);
    }
}

TEST_F(QuoteTable, IsChosenByTypeOrImplHereOrInASavedElement) {
    // For the choice with dt, this element supplies the type, while the paths of the outer element
    // win: its di has to replace elsewhere, or the rows could not be counted.
    writeFile("saved.xml", "<any><store type='NYSE' di='elsewhere'/></any>");
    const auto openWith = [](const std::string& choice) {
        return TableCursor(Configuration(("<a><store di='quotes.di' dd='quotes.dd' " + choice + "/></a>").c_str()));
    };
    for (const char* choice : {"type='NYSE' impl='other'", "type='table' impl='NYSE'", "dt='saved.xml' type='table'"}) {
        EXPECT_EQ(openWith(choice).getRowCount(), rows_.size()) << choice;
    }
    EXPECT_THAT([&] { openWith("type='table' impl='other'"); },
                ThrowsMessage<TableCursor::cantOpen>(HasSubstr("Can't open Table Cursor (\"Standard Table\") from")));

    std::filesystem::remove("quotes.dd");
    // The factory reports cantOpen, and why() gives the cause inside it, here the missing block
    // file.
    EXPECT_THAT(
        [&] { openWith("type='NYSE'"); },
        testing::Throws<TableCursor::cantOpen>(testing::Property(
            &Exception::why,
            testing::Property(&Exception::what, testing::StrEq("Can't open file \"quotes.dd\" for random read.")))));
}

TEST(TableCursor, WithoutImplementationIsAnEmptyTable) {
    TableCursor table;
    // Starts as true so that getCellInt() has to clear it.
    bool isNumber = true;
    EXPECT_TRUE(!table && !table.getName() && !table.getColumnConfig(0) && !table.getCellStr(0));
    EXPECT_EQ(table.getRowCount() + table.getColumnCount() + table.getCellBytes(0).length, 0U);
    EXPECT_FALSE(table.getCellInt(0, &isNumber) != 0 || isNumber || table.moveToRow(0) || table.addRow());
}

}  // namespace
}  // namespace Ombix
