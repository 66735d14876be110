/*
 * Follows an index list through its life: opened for writing, filled by build() from a table or a
 * record cursor, stored by write(), then opened again for reading, merged with others or copied by
 * range(). A list opened for writing gives no indexes, so results are read through a second list
 * on the same files, often one that makeList() returns, and dumpAll() turns it into text. The
 * other tests let callbacks interfere, damage files, fail writes or pass unfit arguments, and
 * check that no target is spoilt and no wrong answer given.
 */
#include <cstring>
#include <thread>

#include "ombix/data/store/std_sink.h"
#include "ombix/data/xml.h"
#include "ombix/index/cull.h"
#include "ombix/index/dict/dict_format.h"
#include "ombix/index/search.h"
#include "samples/quotes.h"
#include "support/failing_disk.h"
#include "support/lists.h"
#include "support/records.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using testing::ElementsAre;
using Report = std::array<std::uint64_t, 3>;

/// An ordinary index, a "unique" one, one of no known type and one without terms.
const std::string kIndexes =
    "<index tag='name' type='string'/><index tag='id' type='signed' unique='T'/>"
    "<index tag='odd' type='colour'/><index tag='blank' type='string'/>";

// One column for each index in kIndexes. An empty text is a term of its own, while an absent cell
// gives none: row 3 appears under the name "" but nowhere under id.
std::vector<MemoryTable::Row> someRows() {
    return {{"B", cell(30), "x", {}}, {"A", cell(10), "x", {}}, {"B", cell(20), "x", {}}, {"", {}, "x", {}}};
}

/// All the indexes of a list, "-" for one that was not written.
std::string dumpAll(const IndexList& list) {
    std::string text;
    for (unsigned n = 0; n < list.getCount(); ++n) {
        text += '[' + (!list.openIndex(n) ? "-" : dump(list.openIndex(n))) + ']';
    }
    return text;
}

// What dumpAll() gives for someRows(): terms in order, each with its records. The index of unknown
// type was not written and shows as "-"; the one without terms was written and is merely empty.
const std::string kAllIndexes = "[:3 A:1 B:0,2][10:1 20:2 30:0][-][]";

/// "index" elements without the first of them.
std::string allButFirst(const std::string& indexes) {
    return indexes.substr(indexes.find("/>") + 2);
}

struct BuildLog : IndexList::buildStatus {
    bool onProgress(std::uint64_t records, std::uint64_t terms, std::uint64_t poolItems) override {
        reports.push_back({records, terms, poolItems});
        meanwhile();
        // The report that brings the count to stopAt is still recorded, and its answer false then
        // ends the build.
        return reports.size() < stopAt;
    }
    std::vector<Report> reports;
    std::size_t stopAt = 99;
    std::function<void()> meanwhile = [] {};
};

struct WriteLog : Index::writeStatus {
    bool onProgress(std::uint64_t number, String text, std::uint64_t) override {
        reports += std::to_string(number) + '=' + asStd(text) + ' ';
        meanwhile();
        // Refuses right after the term stopAt has been reported, so that term is in the reports as
        // well.
        return text != stopAt;
    }
    std::string reports;
    String stopAt = "never";
    std::function<void()> meanwhile = [] {};
};

/// What the innermost cause of a failure of `attempt` says.
std::string innermostCause(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const Exception& error) {
        Exception cause = error;
        // Each exception may carry the one that led to it. The chain is followed to its end
        // because the outer messages say just what was attempted.
        while (!!cause.why()) {
            cause = cause.why();
        }
        return cause.what();
    }
    return "no failure";
}

std::string whyItCannotOpen(const Configuration& config, bool writable) {
    return innermostCause([&] { const IndexList list(config, writable); });
}

Configuration rangeConfig(const std::string& name, const std::string& indexes) {
    return fromStd("<range ii='" + name + ".ii' id='" + name + ".id'>" + indexes + "</range>");
}

using IndexListTest = InScratchDirectory;

TEST_F(IndexListTest, BuildReproducesTheFrozenFiles) {
    copyFrozenFiles("quotes");
    const std::string data = readFile("quotes.id");
    const std::string info = readFile("quotes.ii");
    // The configuration is taken from the frozen list itself and names the same files, so the list
    // built below overwrites them. That is why their bytes were read first.
    const Configuration config = IndexList(listConfig("quotes"), false).getConfig();

    IndexList list(config, true);
    TableCursor table(Samples::quoteStore("quotes.di", "quotes.dd"));
    EXPECT_TRUE(list.build(&table) && list.write());
    EXPECT_TRUE(readFile("quotes.id") == data);
    // The information file ends with a header of 24 bytes and 13 descriptors of 24 each, 336 in
    // all. What stands before them may differ and is not compared.
    const std::size_t headerAndDescriptors = 24 + 13 * 24;
    EXPECT_TRUE(readFile("quotes.ii").ends_with(info.substr(info.size() - headerAndDescriptors)));
}

TEST_F(IndexListTest, IndexesAreNumberedInOrderAndNamedByFullTag) {
    const auto list = makeList("a",
                               "<index tag='x' type='string'/><g tag='doc'><index tag='title' type='string'/></g>"
                               "<index tag='x' type='string'/>",
                               {{"0", "1", "2"}});
    unsigned n = 9;
    // A tag inside a group is known by its full name only. A search that fails leaves n as it was.
    EXPECT_TRUE(!list->openIndex("title", &n) && n == 9);
    EXPECT_TRUE(dump(list->openIndex("doc.title", &n)) == "1:0" && n == 1);
    // Where two indexes share a tag, the name leads to the later one; the first can be reached by
    // its number.
    EXPECT_EQ(&list->openIndex("x"), &list->openIndex(2));
    EXPECT_EQ(list->getIndexConfig(1).getValue("tag"), "doc.title");
    EXPECT_THROW(static_cast<void>(list->getIndexConfig(3)), Bounds_Error);
    EXPECT_THAT([&] { list->openIndex(3); },
                testing::ThrowsMessage<Bounds_Error>("Bounds Error: bad value = 3, max value = 2"));
    // A configuration given on opening decides how keys are read: the stored text "0" is the byte
    // 0x30, which is 48 as a number.
    EXPECT_EQ(dump(list->openIndex(0, Configuration("<index type='unsigned'/>"))), "48:0");
}

TEST_F(IndexListTest, ProgressIsReportedAndCanStopABuildOrAnIndex) {
    IndexList list(listConfig("a", kIndexes), true);
    TableCursor table(new MemoryTable(someRows()));
    BuildLog built;
    built.interval = 2;
    list.build(&table, &built);
    // The first number is the last record reached, so with an interval of 2 it is 1 and then 3.
    // The second counts indexed values with their repeats: two for each of rows 0 to 2 and one for
    // row 3 make 7.
    EXPECT_THAT(built.reports, ElementsAre(Report{0, 0, 0}, Report{1, 4, 0}, Report{3, 7, 1}));

    built.reports.clear();
    built.stopAt = 2;
    // Stopping is not a failure. The list keeps what rows 0 and 1 gave, and the first build's
    // terms are gone.
    EXPECT_TRUE(list.build(&table, &built));
    WriteLog written;
    written.stopAt = "B";
    EXPECT_TRUE(list.write(&written));
    // A term is reported with its number and text, and the end of an index with the index's number
    // and no text. Refusing at B gives up index 0 alone. The ends come as 0, 3 and 1 because the
    // unique index is written last.
    EXPECT_EQ(written.reports, "0=A 1=B 0= 3= 0=10 1=30 1= ");
    EXPECT_EQ(dumpAll(IndexList(listConfig("a"), false)), "[-][10:1 30:0][-][]");

    // The lists of "", A and B end after 1, 2 and 3 bytes.
    IndexList other(listConfig("b", "<index type='string'/>"), true);
    WriteLog seldom;
    seldom.interval = 1;
    EXPECT_TRUE(other.build(&table) && other.write(&seldom));
    // With an interval of 1, the empty term at byte 1 is not yet due, A at byte 2 is, and B comes
    // just one byte after that.
    EXPECT_EQ(seldom.reports, "1=A 0= ");
}

TEST_F(IndexListTest, ACallbackCannotWriteOrRebuildWhatIsInUse) {
    IndexList list(listConfig("a", kIndexes), true);
    TableCursor table(new MemoryTable(someRows()));
    // Runs inside build() and inside write(). Each nested call must be refused before it touches
    // anything the outer one is using, and the finished list must come out whole.
    const auto interfere = [&] {
        EXPECT_THROW(list.write(), File_Cant_Write);
        EXPECT_THROW(list.build(&table), File_Cant_Write);
        EXPECT_THROW(list.openIndex(0), IndexList::cantOpen);
    };
    BuildLog built;
    built.interval = 1;
    built.meanwhile = interfere;
    WriteLog written;
    written.meanwhile = interfere;
    EXPECT_TRUE(list.build(&table, &built));
    EXPECT_TRUE(list.write(&written));
    EXPECT_EQ(dumpAll(IndexList(listConfig("a"), false)), kAllIndexes);
}

TEST_F(IndexListTest, AMissingIndexIsEmptyWhateverBecameOfAnEarlierOne) {
    const auto a = makeList("a", kIndexes, someRows());
    const auto b = makeList("b", kIndexes, someRows());
    for (const char* tag : {"unknown", "odd"}) {
        // Even a tag that names no written index yields a reference that can be assigned to. Such
        // an assignment must not show up in later searches, in this list or another, nor be undone
        // by searches for other tags.
        Index& index = a->openIndex(tag);
        index = b->openIndex("name");
        EXPECT_TRUE(!a->openIndex("other") && !b->openIndex(tag) && !std::as_const(*a).openIndex(tag)) << tag;
        EXPECT_EQ(index.getTermCount(), 3);
        // Asking for the same tag again gives an empty index, whatever the caller had put there.
        EXPECT_TRUE(!a->openIndex(tag)) << tag;
    }
    // The unwritten index "odd" has one stand-in, which a tag "2" that names no index leaves alone.
    Index& odd = a->openIndex(2);
    EXPECT_EQ(&a->openIndex("odd"), &odd);
    odd = b->openIndex("name");
    EXPECT_TRUE(!a->openIndex("2"));
    EXPECT_EQ(odd.getTermCount(), 3);
}

TEST_F(IndexListTest, ABuildThatReachesNoneOfTheRecordsAnswersFalse) {
    IndexList list(listConfig("a", "<index tag='text' type='string'/>"), true);
    const RefListCursor first = Index().eval("<all/>", 1);
    writeStore({{{kDown, kText, "A"}, {kUp}}, {}});
    SCursor cursor(storeConfig());
    SCursor culled = Cull(cursor, first, 1);
    EXPECT_FALSE(list.build(&culled));
    EXPECT_TRUE(list.build(&cursor));
    // The build before ran the cursor to its end. From there no record can be reached, which is
    // told apart from a finished build by the answer false.
    EXPECT_FALSE(list.build(&cursor));
    EXPECT_EQ(cursor.next(), kUp);
    // Moving to level 1 puts the cursor on a record again, and the build works as before.
    EXPECT_TRUE(cursor.move(SCursor::AXIS_LEVEL_ABS, 1) && list.build(&cursor));

    writeStore({});
    cursor = SCursor(storeConfig());
    // A store without records has none to miss, so the answer is true even when the cursor is
    // already at the end.
    EXPECT_TRUE(list.build(&cursor) && cursor.next() == kUp && list.build(&cursor));
}

TEST_F(IndexListTest, ACallbackMayBuildAnotherListFromTheSameCursor) {
    writeStore({{{kDown, kText, "A"}, {kUp}}, {{kDown, kText, "B"}, {kUp}}});
    const std::string indexes = "<index tag='text' type='string'/>";
    SCursor cursor(storeConfig());
    BuildLog log;
    log.interval = 1;
    log.meanwhile = [&] {
        IndexList(listConfig("b", indexes), true).build(&cursor);
        // Takes the cursor back to the top after the inner build has run it to the end. The outer
        // build must find its own next record wherever the callback leaves the shared cursor.
        cursor.move(SCursor::AXIS_LEVEL_ABS, 1);
        cursor.move(SCursor::AXIS_LEVEL_ABS, 0);
    };
    IndexList list(listConfig("a", indexes), true);
    EXPECT_TRUE(list.build(&cursor, &log) && list.write());
    EXPECT_EQ(dumpAll(IndexList(listConfig("a"), false)), "[A:0 B:1]");
}

TEST_F(IndexListTest, TableThatStopsShortOrIsTooLongFailsTheBuild) {
    auto* rows = new MemoryTable(someRows());
    TableCursor table(rows);
    IndexList list(listConfig("a", kIndexes), true);
    // Four rows exist, so the fifth cannot be reached, and the build must fail instead of passing
    // off four rows as the whole table.
    rows->claimedRows = 5;
    EXPECT_THROW(list.build(&table), Corrupt_Error);
    // With 2^32 + 1 rows the last would be number 2^32, one more than 32 bits can hold.
    rows->claimedRows = (std::uint64_t{1} << 32) + 1;
    EXPECT_THROW(list.build(&table), Bounds_Error);
}

TEST_F(IndexListTest, KindsOfOneNameShareAnIndexAndACursorServesManyBuilds) {
    const Configuration store("<store dt='s.dt' di='s.di' dd='s.dd'/>");
    stdSink sink(store);
    // Ids 0 and 1 are two kinds of element with one tag, so their values go to one index. The last
    // record has empty content, which gives no term here.
    for (const auto& [id, tag, content] : {std::tuple(0, "x", "A"), {1, "x", "A"}, {2, "y", "B"}, {0, "x", ""}}) {
        sink.startChild(elementWithID(id, QString("<field type='string' tag='%1'/>").arg(tag)), asBytes(content));
        sink.endElement({});
        sink.nextSibling(basicElement(), {});
    }
    sink.close();

    SCursor cursor(store);
    for (const auto& [indexes, expected, lastReport] : {
             std::tuple("<index tag='x' type='string'/><index tag='z' type='string'/>", "[A:0,1][-]", Report{1, 2, 0}),
             {"<index tag='y' type='string'/>", "[B:2]", Report{2, 1, 0}},
         }) {
        // Level 1 and then level 0 rewinds the cursor, so the second round starts from the first
        // record although the first round has used it up.
        cursor.move(SCursor::AXIS_LEVEL_ABS, 1);
        cursor.move(SCursor::AXIS_LEVEL_ABS, 0);
        IndexList list(listConfig("a", indexes), true);
        BuildLog log;
        log.interval = 1;
        EXPECT_TRUE(list.build(&cursor, &log) && list.write());
        // The last report is for the last record that gave a term: record 1 for x, with two
        // values, and record 2 for y, with one.
        EXPECT_EQ(log.reports.back(), lastReport);
        EXPECT_EQ(dumpAll(IndexList(listConfig("a"), false)), expected);
    }
}

TEST_F(IndexListTest, MisuseIsRefusedAndChangesNoFile) {
    TableCursor table(new MemoryTable(someRows()));
    {
        IndexList writer(listConfig("a", kIndexes), true);
        const IndexList& constWriter = writer;
        const QDomDocument query = parseXml("<term index='name'>A</term>", 1);
        // Each reads an index, which a list opened for writing cannot give, however far it has come.
        const std::vector<std::function<void()>> reads = {
            [&] { static_cast<void>(writer.eval("<term index='name'>A</term>", 4)); },
            [&] { static_cast<void>(writer.eval(query, 4)); },
            [&] { writer.openIndex(0); },
            [&] { writer.openIndex("unknown"); },
            [&] { static_cast<void>(constWriter.openIndex(1)); },
            [&] { static_cast<void>(constWriter.openIndex("name")); },
            [&] {
                Ombix_Result rows = searchListTable(writer, table, "<all index='name'/>", 0, 0);
                Ombix_Result_Destroy(&rows);
            },
            [&] { writer.range(rangeConfig("r", kIndexes)); },
        };
        const auto expectReadsRefused = [&](const char* when) {
            for (std::size_t n = 0; n < reads.size(); ++n) {
                EXPECT_THROW(reads[n](), IndexList::cantOpen) << when << ", read " << n;
                // The type of the exception is not enough: the innermost message must be the same
                // for all the ways of reading, so that the host learns the real reason.
                EXPECT_EQ(innermostCause(reads[n]),
                          "Index list \"a.ii\" gives indexes only once it is opened for reading.")
                    << when << ", read " << n;
            }
        };
        expectReadsRefused("before the build");
        EXPECT_TRUE(writer.build(&table));
        expectReadsRefused("after the build");
        // Writing twice is allowed, and the second call changes nothing. Building again after
        // writing is not, as the files are complete.
        EXPECT_TRUE(writer.write() && writer.write());
        expectReadsRefused("after writing");
        EXPECT_THROW(writer.build(&table), File_Cant_Write);
    }

    IndexList list(listConfig("a"), false);
    EXPECT_THROW(list.write(), File_Cant_Write);
    EXPECT_THROW(IndexList().write(), File_Cant_Write);
    EXPECT_EQ(dumpAll(list), kAllIndexes);
}

TEST_F(IndexListTest, OpeningSaysWhyItFails) {
    EXPECT_EQ(whyItCannotOpen(listConfig("a"), false), "Can't open file \"a.ii\" for random read.");
    EXPECT_THAT(whyItCannotOpen(String("<other/>"), true), testing::StartsWith("Can't find attribute \"index_list\""));
    // The configuration is stored in the information file and is limited to 32768. It must be
    // refused before that file is made, as the next check shows.
    EXPECT_THAT(whyItCannotOpen(listConfig("a", "<x y='" + std::string(32768, 'z') + "'/>"), true),
                testing::EndsWith("max value = 32768"));
    EXPECT_FALSE(std::filesystem::exists("a.ii"));

    makeList("a", kIndexes, someRows());
    const std::string info = readFile("a.ii");
    // Tries every seventh length and stays clear of the last 4 * 24 = 96 bytes, the descriptors of
    // the four indexes. Each cut must be noticed on opening, not when an index is first read.
    for (std::size_t length = 0; length < info.size() - 4 * std::size_t{24}; length += 7) {
        writeFile("a.ii", info.substr(0, length));
        EXPECT_THAT(whyItCannotOpen(listConfig("a"), false), testing::StartsWith("File \"a.ii\" corrupt")) << length;
    }
}

TEST_F(IndexListTest, SoundIndexesAnswerBesideADamagedOne) {
    makeList("a", kIndexes, someRows());
    // The unique index, number 1, lies last in the data file, so the missing byte is one of its
    // own.
    std::filesystem::resize_file("a.id", std::filesystem::file_size("a.id") - 1);
    const IndexList list(listConfig("a"), false);
    EXPECT_THROW(static_cast<void>(list.openIndex(1)), File_Corrupt);
    EXPECT_EQ(dump(list.openIndex(0)), ":3 A:1 B:0,2");
}

TEST_F(IndexListTest, MergeAndRangeCopyABodyWithoutReadingIt) {
    const auto a = makeList("a", kIndexes, someRows());
    // The data file ends with index 1, whose dictionary then claims no page: only reading it tells.
    std::string data = readFile("a.id");
    const std::size_t trailer = data.size() - 16;
    // An index ends in 16 bytes, the last four of which give the distance from their start back to
    // the dictionary's header. Subtracting it leads to the page count that is set to zero here.
    std::uint32_t toDictionary = 0;
    std::memcpy(&toDictionary, &data[trailer + 12], sizeof toDictionary);
    data.replace(trailer - toDictionary + offsetof(dictHeader, pageCount), 4, 4, '\0');
    writeFile("a.id", data);
    // With a single source there is nothing to unite, so the damaged body goes over as it is. The
    // fault must then show when the copy's index 1 is opened, and must not touch index 0.
    EXPECT_TRUE(IndexList::merge(listConfig("m", kIndexes), {a.get()}));
    EXPECT_TRUE(a->range(rangeConfig("r", kIndexes)));
    for (const char* name : {"m", "r"}) {
        const IndexList copy(listConfig(name), false);
        EXPECT_THROW(static_cast<void>(copy.openIndex(1)), File_Corrupt) << name;
        EXPECT_EQ(dump(copy.openIndex(0)), ":3 A:1 B:0,2") << name;
    }
}

TEST_F(IndexListTest, UniqueIndexReportsATemporaryFileItCannotMake) {
    std::filesystem::create_directory("gone");
    IndexList list(listConfig("a", kIndexes), true);
    // The list had to be opened before this, as its own files are made in the current directory.
    // Once the directory is gone, the temporary file of the unique index cannot be created.
    std::filesystem::current_path("gone");
    std::filesystem::remove("../gone");
    TableCursor table(new MemoryTable(someRows()));
    EXPECT_THROW(list.build(&table), File_Cant_Open);
}

TEST_F(IndexListTest, UniqueIndexPassesOverNamesThatAreHeldOrLinked) {
    // The numbers go on from those of earlier tests in this process.
    std::filesystem::create_directory("first");
    std::filesystem::current_path("first");
    makeList("../a", kIndexes, someRows());
    // The list itself went to the parent directory, so the temporary file is the one entry here.
    // Cutting off the five characters of "_uniq" leaves its number, and stoi() stops at the dot.
    const int last = std::stoi(std::filesystem::directory_iterator(".")->path().filename().string().substr(5));
    const auto name = [&](int later) { return "_uniq" + std::to_string(last + later) + ".tmp"; };

    // Occupies the next five names: one open elsewhere, a link to a file, a link to nothing, a
    // second name of a file, and a plain leftover. Only the last may be reused; writing through
    // the links would destroy or create a file of the host's.
    File held;
    held.open(fromStd(name(1)), File::RandomWriteNew);
    writeFile("precious", "kept");
    std::filesystem::create_symlink("precious", name(2));
    std::filesystem::create_symlink("nowhere", name(3));
    std::filesystem::create_hard_link("precious", name(4));
    writeFile(name(5), "left over");
    EXPECT_EQ(dumpAll(*makeList("a", kIndexes, someRows())), kAllIndexes);
    EXPECT_TRUE(readFile("precious") == "kept" && !std::filesystem::exists("nowhere"));
    // Both builds had the same rows, so equal contents show that the leftover was overwritten in
    // full and the four names before it were passed over.
    EXPECT_EQ(readFile(name(5)), readFile(name(0)));
}

TEST_F(IndexListTest, MergeCopiesUnitesAndKeepsTheMarks) {
    const auto a = makeList("a", kIndexes, someRows());
    const MemoryTable::Row blank(4);
    const auto b = makeList("b", kIndexes, {blank, {"C", {}, "x", {}}, blank, blank, {"A", {}, "x", {}}});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(IndexList::merge(listConfig("m", kIndexes), {a.get(), b.get()}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "merging index 0\rmerging index 1\rmerging index 2\rmerging index 3\r");
    // Record numbers are united as they stand, without an offset: A is at 1 in the first list and
    // at 4 in the second. The unwritten and the empty index stay distinct.
    EXPECT_EQ(dumpAll(IndexList(listConfig("m"), false)), "[:3 A:1,4 B:0,2 C:1][10:1 20:2 30:0][-][]");
}

TEST_F(IndexListTest, RangeEmptiesTheNamedIndexesAndCopiesTheRest) {
    const auto list = makeList("a", kIndexes, someRows());
    // The attribute range marks an index that the copy is to have without terms.
    const std::string cut = "<index tag='name' type='string' range='10'/>" + allButFirst(kIndexes);
    // Another list takes over the names meanwhile.
    makeList("b", kIndexes, {{"Z", cell(99), "x", "y"}});
    // Renaming replaces the names, while the open list still holds its old files. The copy must
    // come from those, so it has the ids 10, 20 and 30 and not 99.
    std::filesystem::rename("b.ii", "a.ii");
    std::filesystem::rename("b.id", "a.id");
    EXPECT_TRUE(list->range(rangeConfig("r", cut)));
    EXPECT_EQ(dumpAll(IndexList(listConfig("r"), false)), "[][10:1 20:2 30:0][-][]");

    // Where tags repeat, the element in the index's place says whether it is emptied.
    const std::string x = "<index tag='x' type='string'/>";
    const std::string emptied = "<index tag='x' type='string' range='1'/>";
    // First the two tags differ by their group, a.x and b.x, then they are the same. In both cases
    // just the second index is to be emptied.
    for (const std::array<const char*, 3> around :
         {std::array{"<g tag='a'>", "</g><g tag='b'>", "</g>"}, {"", "", ""}}) {
        const auto xAnd = [&](const std::string& second) {
            return std::string(around[0]).append(x).append(around[1]).append(second).append(around[2]);
        };
        const auto twice = makeList("twice", xAnd(x), {{"A", "B"}});
        EXPECT_TRUE(twice->range(rangeConfig("r", xAnd(emptied))));
        EXPECT_EQ(dumpAll(IndexList(listConfig("r"), false)), "[A:0][]") << around[0];
    }
}

TEST_F(IndexListTest, WhatIsRefusedLeavesTheTargetAsItWas) {
    const auto a = makeList("a", kIndexes, someRows());
    const auto shorter = makeList("shorter", "<index type='string'/>", someRows());
    const auto numbers = makeList("numbers", "<index type='signed'/>", someRows());
    const auto cut = makeList("cut", kIndexes, someRows());
    std::filesystem::resize_file("cut.id", std::filesystem::file_size("cut.id") - 1);
    TableCursor table(new MemoryTable(someRows()));
    IndexList writer(listConfig("writer", kIndexes), true);
    IndexList built(listConfig("built", kIndexes), true);
    built.build(&table);
    const Configuration target = listConfig("out", kIndexes);
    const auto isIntact = [] { return dumpAll(IndexList(listConfig("out"), false)) == kAllIndexes; };
    // The target begins as a sound list, so that any refused call which had already started to
    // write would be seen.
    makeList("out", kIndexes, someRows());

    EXPECT_FALSE(IndexList::merge(String("<other/>"), {a.get()}));
    EXPECT_FALSE(IndexList::merge(listConfig("out", "<index type='string'/>"), {shorter.get(), numbers.get()}));
    EXPECT_FALSE(IndexList::merge(listConfig("out", "<index type='signed'/>"), {shorter.get()}));
    // The merged list would not read back whole: its configuration must name each index, and no more.
    for (const std::string& indexes : {std::string(), kIndexes.substr(0, kIndexes.find("<index tag='odd'")),
                                       kIndexes + "<index tag='more' type='string'/>",
                                       "<index tag='name' type='colour'/>" + allButFirst(kIndexes)}) {
        EXPECT_FALSE(IndexList::merge(listConfig("out", indexes), {a.get()})) << indexes;
    }
    EXPECT_FALSE(IndexList::merge(target, {}));
    EXPECT_FALSE(IndexList::merge(target, {&writer}));
    // Built but not written is not enough: nothing can be read from such a source. It is refused
    // even when it is not the first.
    EXPECT_FALSE(IndexList::merge(target, {a.get(), &built}));
    // Lists with different numbers of indexes are a misuse and throw; the other refusals around
    // this one answer false.
    EXPECT_THROW(IndexList::merge(target, {a.get(), shorter.get()}), Bounds_Error);
    EXPECT_FALSE(IndexList::merge(target, {cut.get()}));
    ASSERT_TRUE(isIntact());

    ASSERT_TRUE(writer.build(&table) && writer.write());
    EXPECT_THROW(writer.range(rangeConfig("out", kIndexes)), IndexList::cantOpen);
    // An index to be emptied is made anew from its element, which therefore needs a type.
    EXPECT_THROW(a->range(rangeConfig("out", "<index tag='name' range='1'/>")), Collator::CantCreate);
    EXPECT_FALSE(cut->range(rangeConfig("out", kIndexes)));
    // The copy reads its indexes by their place in the configuration, which must name each where it is.
    const std::string idFirst = "<index tag='id' type='signed' unique='T'/><index tag='name' type='string'/>" +
                                allButFirst(allButFirst(kIndexes));
    const std::string idAsText = "<index tag='name' type='string'/><index tag='id' type='string' range='1'/>" +
                                 allButFirst(allButFirst(kIndexes));
    for (const std::string& indexes :
         {std::string(), "<index tag='name' type='signed'/>" + allButFirst(kIndexes),
          "<index tag='name' type='signed' range='1'/>" + allButFirst(kIndexes),
          "<index tag='name' type='colour'/>" + allButFirst(kIndexes), idFirst, idAsText}) {
        EXPECT_FALSE(a->range(rangeConfig("out", indexes))) << indexes;
    }
    // An index without terms has a key type too, which the copy keeps, and so do the sources of a merge.
    const MemoryTable::Row absent(1);
    const auto none = makeList("none", "<index tag='n' type='signed'/>", {absent});
    const auto noText = makeList("noText", "<index tag='n' type='string'/>", {absent});
    for (const char* element : {"<index tag='n'/>", "<index tag='n' type='unsigned'/>",
                                "<index tag='n' type='signed' size='4'/>", "<index tag='n' type='time'/>"}) {
        EXPECT_FALSE(IndexList::merge(listConfig("out", element), {none.get()})) << element;
        EXPECT_FALSE(none->range(rangeConfig("out", element))) << element;
    }
    EXPECT_FALSE(IndexList::merge(listConfig("out", "<index tag='n' type='signed'/>"), {none.get(), noText.get()}));
    ASSERT_TRUE(isIntact());

    // The data file cannot be made because its directory is missing, because an open list holds
    // it, or because it is the information file itself. The information file must not have been
    // emptied by then.
    for (const QString data : {"nowhere/out.id", "writer.id", "out.ii"}) {
        EXPECT_THAT(whyItCannotOpen(String("<index_list ii='out.ii' id='" + data + "'/>"), true),
                    testing::EndsWith("for sequential write new)."));
    }
    EXPECT_TRUE(isIntact());
    // A new list that fails leaves the names as it found them, a host's link that leads nowhere yet included.
    std::filesystem::create_symlink("new.ii", "link.ii");
    for (const QString info : {"new.ii", "link.ii"}) {
        EXPECT_THROW(IndexList(String("<index_list ii='" + info + "' id='nowhere/new.id'/>"), true),
                     IndexList::cantOpen);
        // The information file can be made but the data file cannot, so what was made has to be
        // removed again, and through the link without removing the link.
        EXPECT_FALSE(std::filesystem::exists("new.ii"));
        EXPECT_TRUE(std::filesystem::is_symlink("link.ii"));
    }
}

TEST_F(IndexListTest, TargetMayNotBeASourceUnderAnyName) {
    const auto list = makeList("a", kIndexes, someRows());
    // Crosses the two kinds of file: the target's data file would be the source's information
    // file. Comparing names, or like with like, would not notice it.
    std::filesystem::create_symlink("a.ii", "link.id");
    for (const char* name : {"a", "./a", "link"}) {
        EXPECT_THROW(IndexList::merge(listConfig(name, kIndexes), {list.get()}), IndexList::cantOpen);
        EXPECT_THROW(list->range(rangeConfig(name, kIndexes)), IndexList::cantOpen);
    }
    EXPECT_FALSE(std::filesystem::exists("link.ii"));
    EXPECT_EQ(dumpAll(IndexList(listConfig("a"), false)), kAllIndexes);
}

/// Runs `write`, which makes the list "out", with each of its writes failing in turn.
void expectEveryFailureIsReported(const std::function<bool()>& write) {
    ASSERT_TRUE(write());
    const std::string complete = dumpAll(IndexList(listConfig("out"), false));
    for (const auto kind : {FailingDisk::Kind::Once, FailingDisk::Kind::ForGood}) {
        for (int call = 0;; ++call) {
            // Without this, a list from the round before could be taken for the result of this
            // one.
            std::filesystem::remove("out.ii");
            bool succeeded = false;
            bool hasFailed = false;
            {
                // The block ends the failures before the files are examined, since opening them
                // must work normally.
                const FailingDisk disk(call, kind);
                try {
                    succeeded = write();
                } catch (const File_Cant_Write&) {
                }
                hasFailed = disk.hasFailed();
            }
            // Exactly one of the two must hold: success without a failed write, or a failed write
            // that was reported. A disk that fails once and then recovers brings out errors that a
            // later success would hide.
            ASSERT_NE(succeeded, hasFailed) << call;
            if (whyItCannotOpen(listConfig("out"), false) == "no failure") {
                // A list that can be opened despite the failure may lack its end, but what it does
                // answer must agree with the complete one.
                ASSERT_TRUE(complete.starts_with(dumpAll(IndexList(listConfig("out"), false)))) << call;
            }
            if (!hasFailed) {
                // The loop ends at the first round in which no write failed, as all had been
                // tried. Fewer than five tries would mean that the data were too small to test
                // much.
                EXPECT_GT(call, 4);
                break;
            }
        }
    }
}

TEST_F(IndexListTest, EveryFailedWriteIsReportedAndLeavesNoWrongAnswers) {
    // Enough to overflow the files' buffers.
    std::vector<MemoryTable::Row> rows;
    for (std::int64_t row = 0; row < 6000; ++row) {
        // 7919 and 6007 share no factor, so the names are all different and come in scattered
        // order: 0, 1912, 3824, 5736, 1641. The sorted index thus has to be written in another
        // order than the rows.
        rows.push_back({std::to_string(row * 7919 % 6007) + " and a tail", cell(row * row), "x", {}});
    }
    TableCursor table(new MemoryTable(rows));
    const auto a = makeList("a", kIndexes, table);
    const auto b = makeList("b", kIndexes, {{"A", {}, "x", {}}});
    const std::string sources = readFile("a.ii") + readFile("a.id");
    testing::internal::CaptureStdout();

    // The temporary file is synced when its list dies, and nobody depends on that.
    std::vector<std::unique_ptr<IndexList>> keptAlive;
    expectEveryFailureIsReported([&] {
        // The lists kept alive still hold their data files open. Removing the name lets the next
        // list make a fresh file.
        std::filesystem::remove("out.id");
        IndexList& list = *keptAlive.emplace_back(std::make_unique<IndexList>(listConfig("out", kIndexes), true));
        return list.build(&table) && list.write();
    });
    // Lets go of those files before the merge and the copy write to the same names without
    // removing them first.
    keptAlive.clear();
    expectEveryFailureIsReported([&] { return IndexList::merge(listConfig("out", kIndexes), {a.get(), b.get()}); });
    expectEveryFailureIsReported([&] { return a->range(rangeConfig("out", kIndexes)); });

    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(readFile("a.ii") + readFile("a.id") == sources);
}

TEST_F(IndexListTest, SeparateListsWorkOnSeparateThreads) {
    std::vector<std::jthread> threads;
    // The threads differ in their file names but share the current directory, where each build
    // also takes a numbered name for its temporary file. Those must not collide in the 80 builds.
    for (const char* name : {"a", "b", "c", "d"}) {
        threads.emplace_back([name] {
            for (int round = 0; round < 20; ++round) {
                const auto list = makeList(name, kIndexes, someRows());
                EXPECT_EQ(dumpAll(*list), kAllIndexes);
                // The query's b finds the term B, at records 0 and 2, so of the four records 1 and
                // 3 are left.
                EXPECT_THAT(refsOf(list->eval("<not><term index='name'>b</term></not>", 4)), ElementsAre(1, 3));
            }
        });
    }
}

}  // namespace
}  // namespace Ombix
