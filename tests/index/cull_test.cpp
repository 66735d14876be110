/*
 * Checks the views that Cull() makes of a store: a cursor over records or table rows that shows
 * just the numbers in a list, counted anew from 0. A test writes its store, builds a list with
 * listOf() and walks the culled cursor with next() and move(). Records that hold their own number
 * as text show which one was reached. Two tests damage the data file after writing it, which
 * proves what a walk reads and what it leaves alone.
 */
#include "ombix/index/cull.h"

#include "ombix/index/reflist/bitmap_list.h"
#include "support/records.h"

namespace Ombix {
namespace {

using Culling = InScratchDirectory;
using Numbers = std::vector<std::uint64_t>;

constexpr auto kRecord = SCursor::AXIS_RECORD_ABS;
constexpr auto kLevel = SCursor::AXIS_LEVEL_ABS;

RefListCursor listOf(const Numbers& numbers) {
    RefListCursor list(new RLC_Bitmap(0));
    for (const std::uint64_t number : numbers) {
        list.addRef(number);
    }
    return list;
}

/// Record n is one element with the text "n".
void writeNumbered(unsigned count) {
    std::vector<Record> records;
    while (records.size() < count) {
        records.push_back({{kDown, kText, std::to_string(records.size())}, {kUp}});
    }
    writeStore(records);
}

/// From the root of such a record.
std::string takeText(SCursor& cursor) {
    Ref<unsigned char> bytes;
    EXPECT_EQ(cursor.next(), kDown);
    EXPECT_EQ(cursor.getContent(&bytes), kUp);
    return asStd(bytes);
}

/// A culled walk leaves a record with its last step up.
std::vector<Record> readCulled(SCursor cursor) {
    std::vector<Record> records;
    for (cursor.next(); levelOf(cursor) > 0;) {
        EXPECT_EQ(recordOf(cursor), records.size());
        records.push_back(readRecord(cursor));
        if (!records.back().empty()) {
            // Restores the final step up, which readRecord() does not see in a culled walk, so
            // that the result can be compared with the record as it was written.
            records.back().push_back({kUp});
        }
    }
    EXPECT_EQ(cursor.next(), kUp);
    return records;
}

TEST_F(Culling, ShowsTheListedRecordsWholeWhereverTheCursorStood) {
    const std::vector<Record> records = randomRecords(2100, 3);
    writeStore(records);
    Numbers listed;
    Numbers everyOther;
    std::vector<Record> expected;
    std::vector<Record> expectedTwice;
    // Lists runs with gaps between them: 1 to 7, then 7 + 16 = 23 to 28, then 44 to 49, and so on.
    // Record 0 is left out, so the first step already has to skip.
    for (std::uint64_t number = 1; number < records.size(); number += number % 7 == 0 ? 16 : 1) {
        if (listed.size() % 2 == 0) {
            // A place in the first list, not a record number, because the outer of two nested
            // views counts what the inner one shows.
            everyOther.push_back(listed.size());
            expectedTwice.push_back(records[number]);
        }
        listed.push_back(number);
        expected.push_back(records[number]);
    }

    const SCursor fresh(storeConfig());
    SCursor inside = fresh;
    ASSERT_TRUE(inside.move(kLevel, 2));
    SCursor exhausted = fresh;
    ASSERT_TRUE(exhausted.move(kLevel, 1) && exhausted.move(kRecord, 2099));
    readRecord(exhausted);
    for (const SCursor& inner : {fresh, inside, exhausted}) {
        EXPECT_EQ(readCulled(Cull(inner, listOf(listed), 1)), expected);
    }
    EXPECT_EQ(readCulled(Cull(Cull(fresh, listOf(listed), 1), listOf(everyOther), 1)), expectedTwice);
    // Culling worked on a copy: the cursor it was given has not moved.
    EXPECT_EQ(levelOf(inside), 2);
}

TEST_F(Culling, BytesSurviveTheJumpToAnotherPage) {
    writeNumbered(4100);
    // A page holds 2048 records, so 2047 ends the first page and 4099 is on the third.
    // getContent() has already gone on to 4099 when the bytes of 2047 are turned into a string,
    // and they must still be there.
    SCursor cursor = Cull(SCursor(storeConfig()), listOf({2047, 4099}), 1);
    EXPECT_EQ(cursor.next(), kDown);
    EXPECT_EQ(takeText(cursor), "2047");
    EXPECT_EQ(takeText(cursor), "4099");
    EXPECT_EQ(levelOf(cursor), 0);
}

TEST_F(Culling, MovesCountListedRecords) {
    writeNumbered(8);
    SCursor cursor = Cull(SCursor(storeConfig()), listOf({2, 5, 6, 99}), 1);
    std::uint64_t count = 0;
    EXPECT_TRUE(cursor.getPosition(kRecord, nullptr, &count));
    // The count is the length of the list. It includes 99, although the store ends at record 7 and
    // position 3 can therefore not be reached.
    EXPECT_EQ(count, 4);

    ASSERT_TRUE(cursor.move(kLevel, 1) && cursor.move(SCursor::AXIS_RECORD_REL, 1));
    for (const int position : {-1, 3, 4}) {
        EXPECT_FALSE(cursor.move(kRecord, position));
    }
    // The refused moves left the cursor at position 1. The copy starts there too, but from now on
    // each goes its own way.
    SCursor copy = cursor;
    EXPECT_EQ(takeText(cursor), "5");
    EXPECT_EQ(recordOf(cursor), 2);
    EXPECT_EQ(takeText(cursor), "6");
    EXPECT_EQ(levelOf(cursor), 0);

    EXPECT_TRUE(copy.move(kRecord, 0));
    EXPECT_EQ(takeText(copy), "2");
    String text;
    // After the last record the cursor is at the top, so going down two levels leads into the
    // first listed record again.
    ASSERT_TRUE(cursor.move(kLevel, 2));
    cursor.getContent(&text);
    EXPECT_EQ(text, "2");
}

TEST_F(Culling, ARootThatIsPassedAgainIsARoot) {
    const Record twoDescents{{kDown, kSigned, "1"}, {kUp}, {kDown, kSigned, "2"}, {kUp}};
    writeStore({twoDescents, {}, {{kDown, kText, "last"}, {kUp}}});
    SCursor cursor = Cull(SCursor(storeConfig()), listOf({0, 2}), 1);
    ASSERT_TRUE(cursor.move(kLevel, 2));
    // This step up comes back to the root of record 0, which has a second field to come. It must
    // not be taken for the way out of the record.
    EXPECT_EQ(cursor.next(), kUp);
    EXPECT_EQ(cursor.getNodeConfig().getTag(), "_placeholder_");
    EXPECT_EQ(recordOf(cursor), 0);
    EXPECT_TRUE(cursor.move(SCursor::AXIS_RECORD_REL, 1));
    EXPECT_EQ(takeText(cursor), "last");
}

TEST_F(Culling, DamageMattersOnlyInListedRecords) {
    writeNumbered(4 * 2048);
    std::string data = readFile("s.dd");
    const std::string index = readFile("s.di");
    for (const std::size_t page : {0, 2}) {
        // The positions of the pages are 8-byte numbers in s.di from byte 12 on, so that of page 2
        // is at 28. Spoiling a page's first byte is enough to make reading it fail.
        data[loadAs<std::uint64_t>(asBytes(index).data + 12 + 8 * page)] = '\xFF';
    }
    writeFile("s.dd", data);

    // 4095 is the last record of page 1 and 7000 lies in page 3, so neither needs a damaged page.
    SCursor culled = Cull(SCursor(storeConfig()), listOf({4095, 7000}), 1);
    EXPECT_EQ(culled.next(), kDown);
    EXPECT_EQ(takeText(culled), "4095");
    EXPECT_EQ(takeText(culled), "7000");
    EXPECT_EQ(Cull(SCursor(storeConfig()), {}, 1).next(), kUp);

    culled = Cull(SCursor(storeConfig()), listOf({5000, 7000}), 1);
    // Record 5000 lies in damaged page 2. The failure repeats instead of letting the walk slip
    // past the record, yet a direct move to the next one works.
    EXPECT_THROW(culled.next(), File_Corrupt);
    EXPECT_THROW(culled.next(), File_Corrupt);
    ASSERT_TRUE(culled.move(kRecord, 1));
    EXPECT_EQ(takeText(culled), "7000");

    writeFile("s.xml", asStd(storeConfig().toString()));
    TableCursor table(Configuration("<store dt='s.xml'/>"));
    ASSERT_TRUE(table.moveToRow(7000));
    EXPECT_THROW(table.moveToRow(1), File_Corrupt);
    // The failed move left the table on row 7000 with its cells readable.
    EXPECT_EQ(table.getCellStr(0), "7000");
}

TEST_F(Culling, TheWayOutOfARecordReadsNoEarlierPageAgain) {
    // Enough pages that the first has left the file's buffer when the last is read.
    writeNumbered(5 * 2048);
    const SCursor store(storeConfig());
    SCursor plain = store;
    SCursor culled = Cull(store, listOf({2048, 9000, 9001}), 1);
    const auto firstField = [](SCursor& cursor, std::int64_t record) {
        EXPECT_TRUE(cursor.move(kLevel, 0) && cursor.move(kLevel, 1) && cursor.move(kRecord, record));
        return takeText(cursor);
    };
    EXPECT_EQ(firstField(plain, 9000) + firstField(culled, 1), "90009000");

    const auto lastPage = loadAs<std::uint64_t>(asBytes(readFile("s.di")).data + 12 + 32);  // the fifth page
    // Everything before the fifth page, which holds records 8192 to 10239, is now unreadable. Both
    // cursors must still get out of 9000 and into 9001, and the failure for record 0 proves that
    // an earlier page would have been read anew.
    writeFile("s.dd", readFile("s.dd").replace(0, lastPage, lastPage, '\xFF'));
    EXPECT_EQ(firstField(plain, 9001) + firstField(culled, 2), "90019001");
    EXPECT_THROW(firstField(plain, 0), File_Corrupt);
}

TEST_F(Culling, AnEmptyListShowsNothing) {
    writeNumbered(2);
    writeFile("s.xml", asStd(storeConfig().toString()));
    for (const RefListCursor& list : {RefListCursor(), listOf({})}) {
        SCursor cursor = Cull(SCursor(storeConfig()), list, 1);
        EXPECT_EQ(cursor.next(), kUp);
        EXPECT_FALSE(cursor.move(kLevel, 1));
        TableCursor table = Cull(TableCursor(Configuration("<store dt='s.xml'/>")), list);
        EXPECT_EQ(table.getRowCount(), 0);
        EXPECT_FALSE(table.moveToRow(0));
    }
}

TEST_F(Culling, ATableShowsTheListedRows) {
    writeNumbered(21);
    writeFile("s.xml", asStd(storeConfig().toString()));
    TableCursor table = Cull(TableCursor(Configuration("<store dt='s.xml'/>")), listOf({3, 8, 20}));
    EXPECT_EQ(table.getRowCount(), 3);
    // Rows 0, 1 and 2 stand for 3, 8 and 20. They are visited out of order to include a move
    // backwards, and a refused move to row 3 keeps the current row.
    for (const auto& [row, text] : {std::pair(2, "20"), {0, "3"}, {1, "8"}}) {
        EXPECT_TRUE(table.moveToRow(row));
        EXPECT_FALSE(table.moveToRow(3));
        EXPECT_EQ(table.getCellStr(0), text);
    }
}

}  // namespace
}  // namespace Ombix
