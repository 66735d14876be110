/*
 * Drives the C interface as a host program would: a query returns an error handle, null on
 * success, and stores its answer through its last argument. The helpers turn that into plain
 * values and release the texts and errors they receive. The fixture opens an index list, a table
 * and one index over the same 240 rows, from copied files that a test may damage. Search results
 * are compared byte by byte as they lie in the pages.
 */
#include "ombix/capi/boundary.h"
#include "ombix/capi/unexported.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

const std::uint16_t* units(const char16_t* text) {
    return reinterpret_cast<const std::uint16_t*>(text);
}

/// Releases a text that the library handed out.
std::string take(std::uint16_t* text) {
    std::string copy = asStd(String(text));
    Ombix_String_Destroy(text);
    return copy;
}

/// Releases an error.
std::string messageOf(Ombix_Error error) {
    std::string message = error ? take(Ombix_Error_getMessage(error, nullptr)) : "no error";
    Ombix_Error_Destroy(error);
    return message;
}

/// What a function stores through its last argument.
template <class Out, class Function, class... Arguments>
Out ask(Function function, Arguments... arguments) {
    // Out appears in no parameter, so the caller must name it, and it must be the type that the
    // function stores. It starts at zero, so a call that stores nothing gives 0 or null.
    Out out{};
    EXPECT_EQ(messageOf(function(arguments..., &out)), "no error");
    return out;
}

using Flag = unsigned char;
using Text = std::uint16_t*;

std::string pageOf(const Ombix_Result& result, unsigned page) {
    return asStd(Ref(result.pageTable[page].data, result.pageTable[page].used));
}

std::string utf16(const std::u16string& text) {
    // The two extra bytes are the terminating zero: C becomes 43 00 00 00.
    return asStd(bytesOf(*text.c_str(), 2 * text.size() + 2));
}

class CApiTest : public InScratchDirectory {
protected:
    CApiTest() {
        // The copy must come first, since the handles below open these files by relative names.
        copyFrozenFiles("quotes");
        // Only the low byte of a flag counts.
        list_ =
            ask<Ombix_IndexList>(Ombix_IndexList_Create, units(u"<index_list ii='quotes.ii' id='quotes.id'/>"), 256);
        table_ = ask<Ombix_TableCursor>(Ombix_TableCursor_Create,
                                        units(u"<store type='NYSE' di='quotes.di' dd='quotes.dd'/>"));
        exchanges_ = ask<Ombix_Index>(Ombix_IndexList_openIndexNum, list_, 4, nullptr);
    }

    ~CApiTest() override {
        Ombix_Index_Destroy(exchanges_);
        Ombix_TableCursor_Destroy(table_);
        Ombix_IndexList_Destroy(list_);
    }

    Ombix_IndexList list_;
    Ombix_TableCursor table_;
    Ombix_Index exchanges_;
};

TEST_F(CApiTest, ErrorsWalkDownTheirCauses) {
    // A handle that already holds something shows that a failed call does not overwrite it.
    Ombix_TableCursor untouched = table_;
    Ombix_Error error = Ombix_TableCursor_Create(units(u"<store type='NYSE' di='no' dd='no'/>"), &untouched);
    EXPECT_EQ(untouched, table_);
    EXPECT_THAT(Ombix_Error_What(error), StartsWith("Can't open Table Cursor (\"NYSE\")"));
    EXPECT_EQ(take(Ombix_Error_getMessage(error, units(u"[%1]"))), "[NYSE]");

    // The copy keeps its own place in the chain and still gives the first message after the
    // original has moved on.
    Ombix_Error copy = Ombix_Error_Copy(error);
    // Why moves the error itself on to its cause and also returns a separate handle to release, so
    // getTemplate below already speaks of the file.
    EXPECT_EQ(messageOf(Ombix_Error_Why(error)), "Can't open file \"no\" for random read.");
    EXPECT_EQ(take(Ombix_Error_getTemplate(error)), "Can't open file \"%1\" for %2.");
    // Past the last cause the message reads as for a lack of memory, and What is null.
    EXPECT_EQ(messageOf(Ombix_Error_Why(error)), "bad allocation");
    EXPECT_EQ(Ombix_Error_What(error), nullptr);
    Ombix_Error_Destroy(error);
    EXPECT_THAT(messageOf(copy), StartsWith("Can't open Table Cursor"));
}

TEST_F(CApiTest, ForeignExceptionsBecomeErrorsToo) {
    Ombix_Error error = guarded([] { throw std::runtime_error(std::string("from a host's table")); });
    EXPECT_EQ(take(Ombix_Error_getMessage(error, units(u"%1"))), "from a host's table");
    EXPECT_EQ(messageOf(error), "from a host's table");
    // bad_array_new_length derives from bad_alloc, so it gives the one shared error and the
    // pointers can be compared.
    EXPECT_EQ(pointerOf(guarded([] { throw std::bad_array_new_length(); })), outOfMemoryError());
    EXPECT_EQ(messageOf(guarded([] { throw 42; })), "unknown exception");
}

TEST_F(CApiTest, NullArgumentsAreErrors) {
    std::uint64_t count = 7;
    EXPECT_EQ(messageOf(Ombix_TableCursor_getRowCount(nullptr, &count)), "The argument \"table\" is null.");
    EXPECT_EQ(messageOf(Ombix_Index_getTermCount(exchanges_, nullptr)), "The argument \"count\" is null.");
    EXPECT_THAT(messageOf(Ombix_Index_getTerms(exchanges_, 0, 1, 0, nullptr)), HasSubstr("is null"));
    EXPECT_EQ(count, 7);

    // Nothing is emptied for a caller who could not receive the list.
    EXPECT_THAT(messageOf(Ombix_IndexList_Create(units(u"<index_list ii='quotes.ii' id='quotes.id'/>"), 1, nullptr)),
                HasSubstr("is null"));
    // The flag 1 asks for a new list, which would empty the data file, so the null has to be
    // noticed before that.
    EXPECT_NE(readFile("quotes.id"), "");
    // A null index is no error here but counts as empty.
    EXPECT_EQ(ask<Flag>(Ombix_Index_isEmpty, nullptr), 1);
}

TEST_F(CApiTest, ListsAndIndexesDescribeThemselves) {
    EXPECT_EQ(ask<std::uint32_t>(Ombix_IndexList_getCount, list_), 13);
    const std::string config = take(ask<Text>(Ombix_IndexList_getIndexConfig, list_, 4));
    EXPECT_THAT(config, HasSubstr("<index tag=\"Exchange\" type=\"string\"/>"));
    EXPECT_EQ(take(ask<Text>(Ombix_Index_getConfig, exchanges_)), config);
    EXPECT_EQ(ask<std::uint64_t>(Ombix_Index_getTermCount, exchanges_), 8);

    auto terms = ask<Ombix_Result>(Ombix_Index_getTerms, exchanges_, 1, 2, 0);
    EXPECT_TRUE(terms.columns == 0 && terms.count == 2);
    EXPECT_EQ(pageOf(terms, 0), utf16(u"C") + utf16(u"D"));
    Ombix_Result_Destroy(&terms);

    auto index = ask<Ombix_Index>(Ombix_Index_Create, units(u"<index type='date'/>"));
    // An index made from a configuration alone is not empty in the sense of isEmpty, yet it has no
    // terms.
    EXPECT_TRUE(!ask<Flag>(Ombix_Index_isEmpty, index) && ask<std::uint64_t>(Ombix_Index_getTermCount, index) == 0);
    // The 13 indexes are numbered 0 to 12, so 13 is the first number out of range.
    EXPECT_THAT(messageOf(Ombix_IndexList_openIndexNum(list_, 13, nullptr, &index)), StartsWith("Bounds Error"));
    Ombix_Index_Destroy(index);
}

TEST_F(CApiTest, MatchesAreWalked) {
    const std::uint16_t* tag = units(u"MMID");
    std::uint32_t number = 0;
    auto mmids = ask<Ombix_Index>(Ombix_IndexList_openIndex, list_, &tag, &number, nullptr);
    EXPECT_EQ(number, 12);

    // The same term is asked of the list, which finds the index by its tag, and of the index
    // itself. Both must give the same walk.
    for (Ombix_RefListCursor rows :
         {ask<Ombix_RefListCursor>(Ombix_IndexList_Eval, list_, units(u"<term index='MMID'>MADF</term>"), 240),
          ask<Ombix_RefListCursor>(Ombix_Index_Eval, mmids, units(u"<term>MADF</term>"), 240)}) {
        EXPECT_EQ(ask<std::uint64_t>(Ombix_RefListCursor_getDocNum, rows), 3);
        // With a final flag of 1 the move is relative, with 0 it counts from the start. The cursor
        // goes to 1, then to the last position, and one step more fails.
        EXPECT_TRUE(ask<Flag>(Ombix_RefListCursor_Move, rows, 1, 1));
        EXPECT_EQ(ask<std::uint64_t>(Ombix_RefListCursor_getPosition, rows), 1);
        const auto count = ask<std::uint64_t>(Ombix_RefListCursor_getCount, rows);
        EXPECT_TRUE(ask<Flag>(Ombix_RefListCursor_Move, rows, count - 1, 0));
        EXPECT_FALSE(ask<Flag>(Ombix_RefListCursor_Move, rows, 1, 1));
        Ombix_RefListCursor_Destroy(rows);
    }
    Ombix_Index_Destroy(mmids);
}

TEST_F(CApiTest, WhatCannotBeReadSaysWhyAndWritesNoOutParameter) {
    auto writer = ask<Ombix_IndexList>(
        Ombix_IndexList_Create,
        units(u"<index_list ii='w.ii' id='w.id'><index tag='Symbol' type='string'/></index_list>"), 1);
    const std::uint16_t* tag = units(u"Symbol");
    std::uint32_t number = 7;
    Ombix_Index index = nullptr;
    Ombix_RefListCursor rows = nullptr;
    Ombix_Result result{};
    // All four calls run before the loop body does, so the check after the loop covers the out
    // parameters of each.
    for (Ombix_Error error :
         {Ombix_IndexList_Eval(writer, units(u"<term index='Symbol'>A</term>"), 240, &rows),
          Ombix_IndexList_openIndexNum(writer, 0, nullptr, &index),
          Ombix_IndexList_openIndex(writer, &tag, &number, nullptr, &index),
          Ombix_Search_List_Table(writer, table_, units(u"<all index='Symbol'/>"), 0, 0, &result)}) {
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(take(Ombix_Error_getTemplate(error)), "Cannot open index list from configuration \"%1\".");
        EXPECT_EQ(messageOf(Ombix_Error_Why(error)),
                  "Index list \"w.ii\" gives indexes only once it is opened for reading.");
        Ombix_Error_Destroy(error);
    }
    EXPECT_TRUE(!rows && !index && number == 7 && result.pages == 0);
    Ombix_IndexList_Destroy(writer);

    // The last body in the data file loses its last byte.
    std::filesystem::resize_file("quotes.id", std::filesystem::file_size("quotes.id") - 1);
    auto damaged =
        ask<Ombix_IndexList>(Ombix_IndexList_Create, units(u"<index_list ii='quotes.ii' id='quotes.id'/>"), 0);
    tag = units(u"MMID");
    // The damage is in the body of MMID, the last index, so opening the list succeeds and only
    // opening this index notices it.
    EXPECT_THAT(messageOf(Ombix_IndexList_openIndex(damaged, &tag, &number, nullptr, &index)),
                StartsWith("File \"quotes.id\" corrupt"));
    EXPECT_TRUE(!index && number == 7);
    Ombix_IndexList_Destroy(damaged);
}

TEST_F(CApiTest, TablesAreReadAndRefuseWrites) {
    // No row has been chosen yet, and the cursor counts as empty although the table has rows.
    EXPECT_TRUE(ask<Flag>(Ombix_TableCursor_isEmpty, table_));
    EXPECT_EQ(take(ask<Text>(Ombix_TableCursor_getName, table_)), "Quotes");
    EXPECT_THAT(take(ask<Text>(Ombix_TableCursor_getConfig, table_)), HasSubstr("name=\"Quotes\""));
    EXPECT_THAT(take(ask<Text>(Ombix_TableCursor_getColumnConfig, table_, 5)), HasSubstr("type=\"time\""));
    EXPECT_EQ(ask<std::uint32_t>(Ombix_TableCursor_getColumnCount, table_), 13);
    EXPECT_FALSE(
        ask<Flag>(Ombix_TableCursor_moveToRow, table_, ask<std::uint64_t>(Ombix_TableCursor_getRowCount, table_)));

    EXPECT_TRUE(ask<Flag>(Ombix_TableCursor_moveToRow, table_, 3));
    EXPECT_EQ(take(ask<Text>(Ombix_TableCursor_getCellStr, table_, 7)), "8325000000");
    EXPECT_EQ(ask<std::int64_t>(Ombix_TableCursor_getCellInt, table_, 8, nullptr), 250);
    const auto mmid = ask<Ombix_Bytes>(Ombix_TableCursor_getCellBytes, table_, 12);
    EXPECT_EQ(asStd(Ref(mmid.data, mmid.length)), "MADF");

    // Each of the three must answer 0, as a single 1 makes the condition true. A refusal is an
    // answer, not an error, or ask would complain.
    EXPECT_FALSE(ask<Flag>(Ombix_TableCursor_addColumn, table_, units(u"<field/>")) ||
                 ask<Flag>(Ombix_TableCursor_addRow, table_) ||
                 ask<Flag>(Ombix_TableCursor_setCell, table_, 0, units(u"A")) ||
                 ask<Flag>(Ombix_TableCursor_setCellInt, table_, 2, 1));
}

TEST_F(CApiTest, SearchCopiesTheCellsThatHaveData) {
    // Row 1, the first on exchange P: A,20050228,2,28,P,93702,9,8300000000,1,8425000000,1,12 and no MMID.
    const std::string row = "\xFF\x0F" + utf16(u"A") + asStd(bytesOf(20050228)) + cell(2) + cell(28) + utf16(u"P") +
                            asStd(bytesOf(93702)) + cell(9) + cell(8300000000) + cell(1) + cell(8425000000) + cell(1) +
                            cell(12);
    // The first search takes match 0 of the rows on P, the second takes match 1 of all rows. Both
    // are row 1.
    for (Ombix_Result result :
         {ask<Ombix_Result>(Ombix_Search_Table, exchanges_, table_, units(u"<term>P</term>"), 0, 1),
          ask<Ombix_Result>(Ombix_Search_List_Table, list_, table_, units(u"<all index='Bid'/>"), 1, 1)}) {
        EXPECT_TRUE(result.columns == 13 && result.count == 1 && result.pages == 1);
        EXPECT_EQ(pageOf(result, 0), row);

        RefListCursor all;
        all.opNot(240);
        // Filling a record that is already in use appends to its page, while count tells only of
        // the last fill.
        EXPECT_EQ(fillResult(all, *pointerOf(table_), 1, 1, &result), nullptr);
        EXPECT_TRUE(result.count == 1 && pageOf(result, 0) == row + row);
        Ombix_Result_Destroy(&result);
    }
}

TEST_F(CApiTest, FailedSearchLeavesTheRecordAlone) {
    Ombix_Result result{};
    EXPECT_THAT(messageOf(Ombix_Search_Table(exchanges_, table_, units(u"<"), 0, 0, &result)), StartsWith("XML Error"));
    // The table is open already, so the failure comes while cells are being read.
    std::filesystem::resize_file("quotes.dd", 100000);
    EXPECT_THAT(messageOf(Ombix_Search_Table(exchanges_, table_, units(u"<all/>"), 0, 0, &result)),
                StartsWith("Can't read file \"quotes.dd\""));
    EXPECT_EQ(result.pages, 0);
}

TEST_F(CApiTest, PiecesNeverStraddlePages) {
    Ombix_Result result;
    Ombix_Result_Init(&result, 0);
    EXPECT_EQ(Ombix_Result_addBytes(&result, nullptr, OMBIX_PAGE_BYTES + 1), nullptr);
    for (int page = 0; page < 300; ++page) {
        Ombix_Result_addBytes(&result, "ab", 2);
        // Even rounds fill their page exactly. Odd ones leave one byte, too little for the next
        // two, which must then start a new page together.
        Ombix_Result_addBytes(&result, nullptr, OMBIX_PAGE_BYTES - 2 - page % 2);
    }
    ASSERT_EQ(result.pages, 300);
    for (unsigned page = 0; page < result.pages; ++page) {
        EXPECT_TRUE(result.pageTable[page].used == OMBIX_PAGE_BYTES - page % 2 &&
                    result.pageTable[page].data[1] == 'b');
    }
    Ombix_Result_Destroy(&result);
}

}  // namespace
}  // namespace Ombix
