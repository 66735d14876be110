/*
 * Reads stores of nested records back through SCursor, step by step, by position, or by traversal
 * with a visitor. A test writes records, opens the store, moves to level 1 and then to a record,
 * and follows next() down, across and up. getContent() also takes a step, so the order of calls
 * matters. Later tests copy or replace handles during callbacks, swap files under open cursors,
 * and damage pages to see that reading ends in an answer or in an expected exception.
 */
#include "ombix/data/store/std_cursor.h"

#include <deque>
#include <set>

#include "support/records.h"

namespace Ombix {
namespace {

using testing::ElementsAre;
using StoreReader = InScratchDirectory;

constexpr auto kRecord = SCursor::AXIS_RECORD_ABS;
constexpr auto kLevel = SCursor::AXIS_LEVEL_ABS;

/// Gives each kind its name as its word, and notes each element as "record name content".
struct Visitor : SCursor::classTreeDoThis, SCursor::nodeDoThis {
    // Hands out the address of the name kept in the map. A std::map does not move its entries, so
    // the pointers stay valid while more kinds are added.
    bool onClassTreeNode(const String& name, const Configuration& /*config*/, std::vector<unsigned>* path,
                         SCursor::classTreeNodeInfo* info) override {
        *info = &(names[*path] = asStd(name));
        meanwhile();
        return true;
    }
    bool onNode(std::vector<std::uint64_t>& position, Ref<unsigned char> content,
                SCursor::classTreeNodeInfo info) override {
        // Turns the word back into the name, so classTreeTraverse() must have run on this handle,
        // or on the one it was copied from, before traverse() reports a node.
        const auto* name = static_cast<std::string*>(static_cast<void*>(info));
        seen.push_back(std::to_string(position.at(0)) + ' ' + *name + ' ' + asStd(content));
        meanwhile();
        // The list is never empty here, so the default of 0 never matches and the traversal runs
        // to its end.
        return seen.size() != stopAfter;
    }

    std::map<std::vector<unsigned>, std::string> names;
    std::vector<std::string> seen;
    std::size_t stopAfter = 0;
    std::function<void()> meanwhile = [] {};
};

SCursor openOn(std::int64_t record) {
    SCursor cursor(storeConfig());
    // Level first: on level 0 a move to a record is refused.
    EXPECT_TRUE(cursor.move(kLevel, 1) && cursor.move(kRecord, record));
    return cursor;
}

TEST_F(StoreReader, RandomRecordsReadBackInAnyOrder) {
    const std::vector<Record> records = randomRecords(4200, 7);
    writeStore(records);
    EXPECT_TRUE(readStore() == records);

    std::mt19937 random;
    SCursor cursor(storeConfig());
    for (unsigned round = 0, number = 0; round < 400; ++round) {
        // Mostly near the last one, so that a page is read backwards and forwards before it is left.
        number = static_cast<unsigned>((round % 10 == 0 ? random() : number + random() % 200 - 100) % records.size());
        ASSERT_TRUE(cursor.move(kLevel, 1) && cursor.move(kRecord, number));
        ASSERT_EQ(readRecord(cursor), records[number]) << number;
    }
}

TEST_F(StoreReader, ClonesGoOnFromAnyStepAndUntakenValuesAreSkipped) {
    const std::vector<Record> records = randomRecords(2060, 8);
    writeStore(records);
    SCursor cursor = openOn(2040);
    // The extra next() leaves the finished record for the one after it, or goes up to level 0
    // after the last.
    for (unsigned number = 2040; number < records.size(); ++number, cursor.next()) {
        for (const RecordStep& step : records[number]) {
            ASSERT_EQ(cursor.next(), step.status);
            // getContent() would move the cursor on, so it is called on a clone. The cursor itself
            // then takes its next step with the value unread.
            SCursor clone = cursor;
            String content;
            clone.getContent(&content);
            ASSERT_EQ(asStd(content), step.content) << number;
            ASSERT_EQ(cursor.getID(), step.id);
        }
    }
    EXPECT_EQ(SCursor(cursor).next(), kUp);
}

TEST_F(StoreReader, RereadingAPageTakesBoundedMemory) {
    const std::string text = "b" + std::string(10000, 'a');
    writeStore({{{kDown, kText, text}, {kUp}}});
    SCursor cursor = openOn(0);
    std::set<const unsigned char*> places;
    constexpr unsigned kRounds = 3000;
    for (unsigned round = 0; round < kRounds; ++round) {
        Ref<unsigned char> bytes;
        cursor.move(kRecord, 0);
        cursor.next();
        cursor.getContent(&bytes);
        ASSERT_EQ(asStd(bytes), text);
        places.insert(bytes.data);
    }
    // If each reading kept memory of its own, there would be 3000 places; fewer than 2000 means
    // that memory is used again.
    EXPECT_LT(places.size(), kRounds * 2 / 3);
}

TEST_F(StoreReader, MovesAndPositions) {
    writeStore({{{kDown, kGroup}, {kDown, kSigned, "-5"}, {kUp, kGroup}, {kUp}}, {}, {}});
    SCursor cursor(storeConfig());
    std::uint64_t count = 0;
    EXPECT_TRUE(cursor.getPosition(kRecord, nullptr, &count));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(cursor.move(kRecord, 0));

    // Level 3 is the signed element, below the group on level 2 and the record on level 1. Moves
    // between records are refused from here.
    ASSERT_TRUE(cursor.move(kLevel, 3));
    EXPECT_FALSE(cursor.getPosition(kRecord, nullptr, nullptr));
    EXPECT_FALSE(cursor.move(kRecord, 1) || cursor.move(kLevel, 1) || cursor.move(kLevel, INT64_MIN));
    EXPECT_FALSE(cursor.move(SCursor::AXIS_UNUSED_ABS, 0) || cursor.move(static_cast<SCursor::Axis>(6), 0));
    ASSERT_TRUE(cursor.move(SCursor::AXIS_LEVEL_REL, -3));
    EXPECT_EQ(levelOf(cursor), 0);

    // A step leads back to the element that was left.
    EXPECT_EQ(cursor.next(), kDown);
    EXPECT_EQ(cursor.getNodeConfig().getValue("tag"), "signed");
    std::int64_t value = 0;
    // Hands over the value and takes the next step in one call: kUp leads from the signed element
    // to the group. The next() below then reaches level 1, where record moves work.
    EXPECT_EQ(cursor.getContent(&value), kUp);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(cursor.next(), kUp);

    EXPECT_TRUE(cursor.move(SCursor::AXIS_RECORD_REL, 2));
    // INT64_MAX added to record 2 would overflow. The move is refused, as are those to -1 and 3,
    // and the cursor stays on record 2.
    EXPECT_FALSE(cursor.move(SCursor::AXIS_RECORD_REL, INT64_MAX) || cursor.move(kRecord, -1) ||
                 cursor.move(kRecord, 3));
    EXPECT_EQ(recordOf(cursor), 2);
    EXPECT_FALSE(cursor.move(kLevel, 2));
    EXPECT_EQ(cursor.next(), kUp);
    EXPECT_EQ(levelOf(cursor), 0);
}

TEST_F(StoreReader, TraversesEverythingOrOneSubtree) {
    writeStore({{{kDown, kText, "a"}, {kDown, kText, "b"}, {kUp, kText, "c"}, {kUp}, {kDown, kText, "d"}, {kUp}},
                {{kDown, kText, "e"}, {kUp}}});
    SCursor original(storeConfig());
    Visitor visitor;
    EXPECT_TRUE(original.classTreeTraverse(&visitor));
    // The copies carry the words that classTreeTraverse() set on the original. The exchange
    // empties the list for the next run.
    const auto seenFrom = [&](int level) {
        SCursor cursor = original;
        EXPECT_TRUE(cursor.move(kLevel, level) && cursor.traverse(visitor));
        return std::exchange(visitor.seen, {});
    };
    EXPECT_THAT(seenFrom(0), ElementsAre("0  ", "0 text a", "0 text.text b", "0 text c", "0  ", "0 text d", "0  ",
                                         "1  ", "1 text e", "1  "));
    // From level 1 the traversal covers record 0 alone and leaves out its closing entry. An entry
    // that is a number and two spaces is the record itself, whose name and content are empty.
    EXPECT_THAT(seenFrom(1), ElementsAre("0  ", "0 text a", "0 text.text b", "0 text c", "0  ", "0 text d"));
    EXPECT_THAT(seenFrom(3), ElementsAre("0 text.text b"));
    visitor.stopAfter = 2;
    EXPECT_FALSE(original.traverse(visitor));

    writeStore({});
    SCursor empty(storeConfig());
    EXPECT_FALSE(empty.traverse(visitor));
    EXPECT_EQ(empty.next(), kUp);
    EXPECT_TRUE(empty.traverse(visitor));
}

TEST_F(StoreReader, AVisitorMayCopyMoveAndReplaceTheHandle) {
    writeStore({{{kDown, kText, "a"}, {kUp}}, {{kDown, kText, "b"}, {kUp}}});
    SCursor cursor(storeConfig());
    std::deque<SCursor> bookmarks;
    Visitor visitor;
    visitor.meanwhile = [&] {
        bookmarks.push_back(cursor);
        cursor.next();
    };
    ASSERT_TRUE(cursor.classTreeTraverse(&visitor));
    // The handle has every word, and a copy those that were set when it was taken.
    EXPECT_NE(cursor.getClassTreeNodeInfo(), nullptr);
    EXPECT_TRUE(bookmarks[0].move(kLevel, 2) && !bookmarks[0].getClassTreeNodeInfo());

    const auto traverse = [&](const std::function<void()>& meanwhile) {
        visitor.meanwhile = meanwhile;
        visitor.seen.clear();
        bookmarks.clear();
        EXPECT_TRUE(cursor.move(kLevel, 0) && cursor.traverse(visitor));
        EXPECT_THAT(visitor.seen, ElementsAre("0  ", "0 text a", "0  ", "1  ", "1 text b", "1  "));
    };
    traverse([&] {
        bookmarks.push_back(cursor);
        cursor.getClassTreeNodeInfo();
    });
    std::vector<std::uint64_t> levels;
    // Each copy is already one step past the element being reported: at the first entry, the
    // record, the handle is on level 2, and at the last entry it is back on level 0.
    std::transform(bookmarks.begin(), bookmarks.end(), std::back_inserter(levels), levelOf);
    EXPECT_THAT(levels, ElementsAre(2, 1, 1, 2, 1, 0));

    cursor = bookmarks[0];
    // The handle is moved in each callback while a copy holds the old place; the six entries must
    // stay the same.
    traverse([&] {
        const SCursor copy = cursor;
        cursor.next();
    });
    cursor.move(kLevel, 1);
    traverse([&] { cursor = SCursor(); });
}

TEST_F(StoreReader, CopiesAndTheWriterKeepToTheFilesThatAreOpen) {
    const std::vector<Record> records{{{kDown, kText, "old"}, {kUp}}};
    std::filesystem::create_directory("elsewhere");
    // Created before the directory changes, so its files stay here although the record is sent
    // from elsewhere.
    stdSink sink(storeConfig());
    std::filesystem::current_path("elsewhere");
    ASSERT_TRUE(send(sink, records[0]) && sink.close());
    writeStore({{{kDown, kText, "new"}, {kUp}}});

    std::filesystem::current_path("..");
    const SCursor original(storeConfig());
    // On a POSIX system this replaces only the name. The descriptor that the cursor holds still
    // refers to the old data, so copies must share it and not open s.dd by its path again.
    std::filesystem::rename("elsewhere/s.dd", "s.dd");
    // The listing counts the descriptor that it opens itself, but does so in each call, so the
    // numbers can be compared.
    const auto openFiles = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto before = openFiles();
    for (const char* directory : {".", "elsewhere"}) {
        std::filesystem::current_path(directory);
        SCursor copy = original;
        copy.next();
        EXPECT_EQ(readRecord(copy), records[0]);
        EXPECT_EQ(openFiles(), before);
    }
}

TEST_F(StoreReader, TheFactorySaysWhatFailed) {
    EXPECT_EQ(SCursor(Configuration("<store type='table'/>")).constImpl(), nullptr);
    EXPECT_THROW(SCursor(Configuration("<other/>")), XML_No_Value);
    writeStore({});
    writeFile("short", "12345678");
    writeFile("zeros", std::string(12, 0));
    writeFile("binary", "\x1B[2J");
    const std::vector<std::pair<const char*, const char*>> cases{
        {"<store impl='x'/>", R"(SCursor \("Unimplemented custom SCursor"\))"},
        {"<store dt='s.dt' di='s.di'/>", R"(\("Standard"\).*Standard Cursor from configuration".*attribute "dd")"},
        {"<store dt='missing' impl='x'/>", "Standard Cursor.*Can't open.*missing"},
        {"<store dt='binary' di='s.di' dd='s.dd'/>", R"(\("Standard"\).*dt="binary".*XML Error)"},
        {"<store dt='s.dt' di='short' dd='s.dd'/>", "Standard Cursor.*Can't read.*short"},
        {"<store dt='s.dt' di='zeros' dd='s.dd'/>", "orrupt"}};
    for (const auto& [xml, pattern] : cases) {
        std::string causes;
        try {
            const SCursor cursor{Configuration(xml)};
        } catch (const SCursor::cantOpen& error) {
            // Joins the texts of the whole chain, outermost first, until an empty exception ends
            // it, so one pattern can span several causes. If nothing was thrown, the text is empty
            // and no pattern matches.
            for (Exception cause = error; !!cause; cause = cause.why()) {
                causes += cause.what();
            }
        }
        EXPECT_THAT(causes, testing::ContainsRegex(pattern));
    }
}

TEST_F(StoreReader, ADamagedPageLeavesTheOthersReadable) {
    const std::vector<Record> records = randomRecords(2050, 9);
    writeStore(records);
    std::string data = readFile("s.dd");
    data[0] = '\xFF';
    writeFile("s.dd", data);
    SCursor cursor(storeConfig());
    EXPECT_THROW(cursor.next(), File_Corrupt);
    EXPECT_THROW(cursor.next(), File_Corrupt);
    // Another page than the one with the damaged byte, reached after two failures and without a
    // new move to level 1.
    ASSERT_TRUE(cursor.move(kRecord, 2049));
    EXPECT_EQ(readRecord(cursor), records[2049]);
}

TEST_F(StoreReader, MovesThatNoWriterMakesAreCorrupt) {
    using Moves = std::vector<structureNode>;
    const structureNode end{SC_END_RECORD, 0};
    const std::vector<std::pair<Moves, Moves>> runsOfRootAndChild{
        {{{SC_DOWN, 1}, {SC_UP, 0}, end}, {}},              // no such kind
        {{{SC_NEXT, 0}, end}, {}},                          // a sibling of the root
        {{{SC_DOWN, 0}, {SC_UP, 1}, end}, {}},              // above the root
        {{{SC_DOWN, 0}, end}, {}},                          // ends below the root
        {{{6, 0}, end}, {}},                                // no such code
        {{{SC_DOWN_CONTENT, 0}}, {}},                       // a kind without a header
        {{{SC_DOWN_CONTENT, 0}}, {{SC_NEXT_CONTENT, 0}}}};  // for ever, without reading a bit
    // Supplies a sound index; the kind tree and the page are then replaced by hand.
    writeStore({{{kDown, kGroup}, {kUp}}});
    classTreeNode<int> tree;
    tree.down(0);
    File dt;
    dt.open("s.dt", File::RandomWriteNew);
    tree.write(&dt, 0);
    dt.close();
    for (const auto& [ofRoot, ofChild] : runsOfRootAndChild) {
        MemBitStream page;
        writeRecordLengths(&page, {0});
        std::vector<unsigned> path;
        for (const Moves& run : {ofRoot, ofChild}) {
            structureBuilder builder;
            std::for_each(run.begin(), run.end(), [&](structureNode move) { builder.add(move); });
            // The path is {0} for the root and {0, 0} for the child. An empty run writes nothing,
            // so that kind has no header in the page.
            path.push_back(0);
            EXPECT_TRUE(run.empty() || (writeKindPath(&page, path) && builder.writeDictionary(&page)));
        }
        writeFile("s.dd", asStd(Ref<unsigned char>(page.getBuf(), page.getBytePos())));
        EXPECT_THROW(readStore(), File_Corrupt) << ofRoot.size() << " moves, the first " << ofRoot[0].code;
    }
}

TEST_F(StoreReader, AnyDamageEndsInAnAnswerOrInFileCorrupt) {
    const std::vector<Record> mixed = randomRecords(12, 10);
    const std::vector<Record> withoutContentBits{{{kDown, kSigned, "123456789012345"}, {kUp}}};
    for (const auto& [records, name] : {std::pair(mixed, "s.di"), {mixed, "s.dd"}, {withoutContentBits, "s.dd"}}) {
        // Writes the files anew, since the pass before left one of them cut short.
        writeStore(records);
        const std::string sound = readFile(name);
        for (std::size_t at = 0; at < sound.size(); ++at) {
            std::string flipped = sound;
            // Flips one bit, which changes with the position: bit 0 in byte 0, bit 1 in byte 1,
            // and bit 0 again in byte 8.
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << at % 8));
            for (const std::string& damaged : {flipped, sound.substr(0, at)}) {
                writeFile(name, damaged);
                try {
                    // Returning, with whatever records, is as good as the two exceptions below;
                    // any other exception escapes and fails the test.
                    readStore();
                } catch (const File_Corrupt&) {
                } catch (const SCursor::cantOpen&) {
                }
            }
        }
    }
}

}  // namespace
}  // namespace Ombix
