/*
 * Checks an index from build to merge: values are added to an in-memory index, written as a body
 * to a scratch file, opened again from the position that the write returned, and then walked,
 * searched or merged. The fixture appends bodies to one shared file, so several indexes can read
 * from it at once. Expected results are mostly compact strings of terms and record numbers, or
 * whole bodies compared byte for byte. Other cases pin down what comes back for empty indexes,
 * null files, overlong values and sources that can't be merged.
 */
#include <deque>

#include "ombix/index/collator/collator_factory.h"
#include "ombix/index/collator/text_collator.h"
#include "ombix/index/load_index.h"
#include "ombix/index/read_index.h"
#include "ombix/util/file_bit_stream.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

/// Notes "|" for a term and each reference's digit, and stops when it has noted `limit` things.
struct Recorder : Index::forEachAct {
    // Appends before it compares, so the item that reaches the limit is still noted. With limit 2,
    // a walk over term A in records 1 and 4 leaves "|1": the bar gives size 1 and goes on, the
    // digit gives size 2 and stops.
    bool onTerm(const Key&, std::uint64_t) override { return (seen += '|').size() < limit; }
    bool onRef(const std::uint64_t* refs, unsigned) override { return (seen += std::to_string(*refs)).size() < limit; }

    std::string seen;
    std::size_t limit = 99;
};

class IndexTest : public InScratchDirectory {
protected:
    IndexTest() { file_.open("bodies", File::RandomWriteNew); }

    /// Writes an index in which `values[i]` occurs in record `firstRecord + i`.
    std::uint64_t write(const Configuration& config, const std::vector<std::string>& values, unsigned firstRecord = 0) {
        // Declared before the index that is given its address, so it is destroyed after it.
        buildPools pools;
        LoadIndex index(config, &pools);
        for (const std::string& value : values) {
            index.add(asBytes(value), firstRecord++);
        }
        // Appends, so that bodies written earlier stay readable through indexes that are already
        // open on this file.
        file_.seek(file_.getLength());
        return index.write(&file_, nullptr);
    }

    // The result keeps reading from `file_`, so it may be used only while the fixture lives and
    // the file isn't reopened.
    Index make(const String& config, const std::vector<std::string>& values, unsigned firstRecord = 0) {
        return {config, &file_, write(config, values, firstRecord), 100};
    }

    File file_;
};

// The values sort into A:1,4 B:0 C:3 D:2, at positions 0 to 3. A count that runs past the last
// term is cut short and still succeeds, but a start at or beyond position 4 visits nothing and
// answers false.
TEST_F(IndexTest, WalksVisitTermsAndReferences) {
    const Index index = make("<index type='string'/>", {"B", "A", "D", "C", "A"});
    const auto walk = [&](std::uint64_t from, std::uint64_t count, std::size_t limit = 99) {
        Recorder recorder;
        recorder.limit = limit;
        const bool answer = index.forEachRef(from, count, &recorder);
        return recorder.seen + (answer ? "" : " stopped");
    };
    EXPECT_EQ(walk(0, 2), "|14|0");
    EXPECT_EQ(walk(2, 9), "|3|2");
    EXPECT_EQ(walk(0, 9, 2), "|1 stopped");
    EXPECT_EQ(walk(4, 1), " stopped");
    // With a 64-bit long, start plus count wraps round to 0, so a range check made on the sum
    // alone would let this through.
    EXPECT_EQ(walk(~0UL, 1), " stopped");

    Recorder recorder;
    Index::Iter from = index.begin("C");
    Index::Iter before = index.begin();
    // The end iterator lies before the start, so it is never met: the walk visits C and D and
    // stops at the end of the index. It moves `from` itself, as the `diff` below shows.
    EXPECT_TRUE(index.forEachTerm(from, before, &recorder));
    EXPECT_EQ(recorder.seen, "||");
    EXPECT_EQ(from.diff(index.end()), 0);

    from = index.begin();
    Index::Iter to = index.begin("C");
    EXPECT_THAT(refsOf(from.getRefList(to)), testing::ElementsAre(0, 1, 4));
    recorder.seen.clear();
    // The order matters. The first walk leaves `from` on C, then `to` moves on to D, so the second
    // walk notes just the one bar for C.
    EXPECT_TRUE(index.forEachRef(from, to, &recorder) && to.move(1) && index.forEachTerm(from, to, &recorder));
    EXPECT_EQ(recorder.seen, "|14|0|");
}

TEST_F(IndexTest, AVisitorMayReplaceTheIndexThatItWalks) {
    struct : Index::forEachAct {
        bool onTerm(const Key&, std::uint64_t) override {
            // Empties the very object whose method is running. The walk has to hold on to what it
            // needs itself, or the terms after the first would be lost.
            index = Index();
            return ++terms > 0;
        }
        Index index;
        unsigned terms = 0;
    } visitor;
    visitor.index = make("<index type='string'/>", {"A", "B", "C"});
    EXPECT_TRUE(visitor.index.forEachRef(&visitor));
    visitor.index = make("<index type='string'/>", {"A", "B", "C"});
    Index::Iter from = visitor.index.begin();
    Index::Iter to = visitor.index.end();
    EXPECT_TRUE(visitor.index.forEachRef(from, to, &visitor));
    // Three terms from each of the two walks.
    EXPECT_EQ(visitor.terms, 6);
}

TEST_F(IndexTest, LookupsTakeTextNumbersOrBytes) {
    Index index = make("<index type='signed' size='4'/>", {cell(0), cell(-3), cell(7)});
    bool exact = false;
    EXPECT_TRUE(index.begin("-3", &exact).getStr() == "-3" && exact);
    // The low 32 bits of this number are 1, which is absent; the next term above 1 is 7, hence an
    // inexact hit.
    EXPECT_TRUE(index.begin(std::int64_t{1} << 32 | 1, &exact).getStr() == "7" && !exact);
    // A single byte is enough to find a four-byte key.
    EXPECT_TRUE(index.begin(asBytes("\x07"), &exact).getStr() == "7" && exact);
    // `exact` is still true from the lookup above, so this also proves that text which isn't a
    // number resets it.
    EXPECT_TRUE(!index.begin("abc", &exact) && !exact);

    // An index on disk takes no terms, and is not written again as if it had none.
    const Index sharer = index;
    EXPECT_EQ(index.beginAdd(5, &exact).constImpl(), nullptr);
    EXPECT_THROW(index.write(&file_), File_Cant_Write);
    // The refused calls must leave the terms intact for a copy of the index too.
    EXPECT_EQ(dump(sharer), "-3:1 0:0 7:2");
}

TEST_F(IndexTest, WithoutABodyThereAreNoTerms) {
    const Configuration config("<index type='string'/>");
    for (const Index& index : {Index(), Index(config), Index(config, &file_, write(config, {}), 1)}) {
        Recorder recorder;
        // Starts as true so that the failed lookup has to clear it.
        bool exact = true;
        EXPECT_TRUE(index.getTermCount() == 0 && !index.begin() && !index.begin("A", &exact) && !exact);
        EXPECT_FALSE(index.forEachTerm(&recorder));
        EXPECT_TRUE(!index.eval("<ge><term>A</term></ge>", 5));
    }
    EXPECT_EQ(file_.getLength(), 0);
}

TEST_F(IndexTest, UniqueIndexWritesTheSameBodyAsAnOrdinaryOne) {
    // Holds a value three times, a negative one, the smallest 32-bit one and one shorter than four
    // bytes, so that sorting, sign and length all matter.
    const std::vector<std::string> values{cell(5), cell(-1), cell(5), cell(5), cell(9), cell(INT32_MIN), "x"};
    for (const std::string type : {"'string'", "'signed'", "'unsigned'", "'signed' size='4'", "'unsigned' size='4'"}) {
        std::vector<std::string> bodies;
        for (const char* unique : {"'F'", "'T'"}) {
            // Starts a new file for each build, so both bodies begin at position 0 and can be
            // compared whole.
            file_.open("bodies", File::RandomWriteNew);
            testing::internal::CaptureStdout();
            write(fromStd("<index rle='T' hascounts='T' type=" + type + " unique=" + unique + "/>"), values);
            // `bodies` is empty only on the ordinary pass, which must print nothing; the unique
            // pass reports its progress.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), bodies.empty() ? "" : "read...sort\n");
            bodies.push_back(readFile("bodies"));
        }
        EXPECT_EQ(bodies[0], bodies[1]) << type;
    }
    EXPECT_THROW(write(String("<index type='date' unique='T'/>"), values), XML_Bad_Value);
}

TEST_F(IndexTest, OverlongValueIsRefusedEvenIfItBeginsLikeAKnownOne) {
    for (const char* config : {"<index type='signed'/>", "<index type='signed' unique='T'/>"}) {
        // The second value is eight bytes long and its first four equal the value just added. A
        // lookup that compared only those four would take it for a duplicate.
        EXPECT_THROW(write(String(config), {cell(1), cell(1) + cell(2)}), Collator::Key_Too_Long);
    }
}

TEST_F(IndexTest, IndexInMemoryFindsAddsAndWritesATemporaryForm) {
    LoadIndex index(Configuration("<index type='unsigned' size='4'/>"));
    bool added = false;
    for (const bool isNew : {true, false}) {
        const Index::Iter term(index.beginAdd(Collator::makeKey(7), &added));
        EXPECT_TRUE(term.getStr() == "7" && added == isNew);
    }
    EXPECT_EQ(index.write_temp(&file_, nullptr), 6);
    // The length is passed explicitly because the literal contains zero bytes, at the first of
    // which the string would otherwise end.
    EXPECT_EQ(readFile("bodies").substr(0, 5), std::string("\0\0\0\0\xF1", 5));
    EXPECT_EQ(index.write(&file_, nullptr), 0);
}

TEST_F(IndexTest, NoFileIsRefusedAndNamedAsNone) {
    const auto refusal = [](const char* message) { return testing::ThrowsMessage<Exception>(testing::StrEq(message)); };
    Index onDisk = make("<index type='string'/>", {"A", "B"});
    Index inMemory(Configuration("<index type='string'/>"));
    EXPECT_THAT([&] { onDisk.write(nullptr); }, refusal("Can't write file \"\" at position \"\"."));
    EXPECT_THAT([&] { inMemory.write(nullptr); }, refusal("Can't write file \"\" at position \"\"."));
    EXPECT_THAT([&] { const Index none(String("<index type='string'/>"), nullptr, 16, 3); },
                refusal("Can't read file \"\" at position \"\"."));
    EXPECT_THAT([] { const Configuration none(static_cast<File*>(nullptr)); },
                refusal("Can't read file \"\" at position \"\"."));
    std::vector<Index> sources{onDisk, make("<index type='string'/>", {"C"})};
    // Unlike a write, a merge without a file reports 0 and doesn't throw.
    EXPECT_EQ(Index::merge(nullptr, sources), 0);

    BytePool pool;
    FileBitStream stream;
    // Each call runs only if those before it returned false, so the expectation holds only when
    // all four have run and failed.
    EXPECT_FALSE(Configuration("<a/>").write(nullptr) || pool.write(nullptr) || stream.setFile(nullptr, 0, 0) ||
                 file_.copy(nullptr, 1));
    for (const char* type : {"string", "signed"}) {
        SharedPointer<internalCollator> collator = createCollator(fromStd("<index type='" + asStd(type) + "'/>"));
        EXPECT_FALSE(collator.data()->writeKey(static_cast<File*>(nullptr), asBytes("1"))) << type;
        EXPECT_THROW(collator.data()->readKey(static_cast<File*>(nullptr), &pool), File_Cant_Read) << type;
    }
    for (const Exception& error :
         std::vector<Exception>{File_Corrupt(nullptr), File_Cant_Close(nullptr), File::Cant_Copy(nullptr)}) {
        EXPECT_THAT(error.what(), testing::ContainsRegex("[Ff]ile \"\"")) << error.what();
    }
}

TEST_F(IndexTest, MergeUnitesRecodesAndCounts) {
    const Configuration config("<index type='string'/>");
    // Record 2 has C in both filled sources, and must be listed and counted once: C gets 2,5 and
    // the count 2. The date index is accepted among string ones as it has no terms.
    std::vector<Index> sources{Index(), make("<index type='string' rle='T' counts='T'/>", {"A", "A", "C", "E"}),
                               make("<index type='string'/>", {"C", "B", "B", "C"}, 2),
                               make("<index type='date'/>", {})};
    File out;
    out.open("merged", File::RandomWriteNew);
    const std::uint64_t trailerPos = Index::merge(&out, sources);
    EXPECT_EQ(dump(Index(config, &out, trailerPos, 100)), "A:0,1 B:3,4 C:2,5 E:3");

    indexTrailer trailer;
    trailer.readIndexTrailer(&out, trailerPos);
    // One source with these settings is enough for the merged body to have them. The counts read
    // below depend on it, so the test stops here otherwise.
    ASSERT_TRUE(trailer.rle && trailer.counts);
    UTF8_Codepoint_Collator collator;
    RDict<OffsetTarg> dict(&out, trailer.dictPos, &collator, 0);
    dict.open(trailer.targetsIncrease());
    Refs counts;
    for (TermIter term = dict.begin(); !term.isEnd(); term.move(1)) {
        counts.push_back(term.getTarg(kCountTarget).get());
    }
    EXPECT_THAT(counts, testing::ElementsAre(2, 2, 2, 1));

    // Merging into the file that the sources are read from is refused.
    EXPECT_EQ(Index::merge(&file_, sources), 0);
    // Unlike the empty date index, this one has a term, so its different type makes the merge
    // fail.
    sources.push_back(make("<index type='signed'/>", {cell(1)}));
    EXPECT_EQ(Index::merge(&out, sources), 0);
}

TEST_F(IndexTest, MergeOfPagedDictionariesEqualsOneBuild) {
    const Configuration config("<index type='string'/>");
    std::vector<std::string> values;
    for (unsigned i = 0; i < 16000; ++i) {
        // Unsigned wraparound scrambles the order, and the remainder allows at most 9973 different
        // keys, so at least 6027 of the 16000 values are repeats and many terms span several
        // slices.
        values.push_back("a long key " + std::to_string(i * 2654435761U % 9973) + " with a tail");
    }
    // Eight slices, out of order, and one of them twice.
    std::deque<ReadIndex> slices;
    // Points into `slices`, which works because a deque doesn't move its elements when it grows at
    // the end; a vector would.
    std::vector<const ReadIndex*> sources;
    for (const unsigned slice : {3, 0, 7, 4, 1, 6, 5, 2, 4}) {
        // Slice 3, for example, covers values 6000 to 7999 and numbers its records from 6000, as
        // the single build does.
        const auto begin = values.begin() + 2000L * slice;
        sources.push_back(
            &slices.emplace_back(config, &file_, write(config, {begin, begin + 2000}, 2000 * slice), 16000, 0));
    }
    File out;
    out.open("merged", File::RandomWriteNew);
    ReadIndex::merge(&out, sources);

    // Only after the merge has read the slices may their file be replaced. The single build then
    // starts at position 0, like the merged body.
    file_.open("bodies", File::RandomWriteNew);
    write(config, values);
    EXPECT_TRUE(readFile("merged") == readFile("bodies"));
}

}  // namespace
}  // namespace Ombix
