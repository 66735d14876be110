/*
 * Drives the sink that writes a store of tree-shaped records, then reads the result back from the
 * scratch directory, as records or as raw bytes. A test steps down, sideways and up with
 * startChild, nextSibling and endElement, ends the record, and lets the sink finish through close
 * or its destructor. Writer and reader share the files s.dt, s.di and s.dd, so a store must be
 * finished before it is read. Further tests damage the input or the disk and check that the
 * failure is reported and leaves no wrong store.
 */
#include "ombix/data/store/std_sink.h"

#include <sstream>

#include "ombix/data/store/attribute_names.h"
#include "support/failing_disk.h"
#include "support/records.h"

namespace Ombix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using StoreWriter = InScratchDirectory;

// Climbs until endElement returns false, as it does with nothing open, so the caller need not know
// its depth. The step sideways at the top then marks the end of the record.
void endRecord(Sink& sink) {
    while (sink.endElement({})) {
    }
    sink.nextSibling(basicElement(), {});
}

std::string classTreeText() {
    File file;
    file.open("s.dt", File::SequentialRead);
    return asStd(file.readString(false, ~0U));
}

bool storeOpens() {
    try {
        return SCursor(storeConfig()).constImpl() != nullptr;
    } catch (const Exception&) {
        return false;
    }
}

TEST_F(StoreWriter, GivesTheFrozenOrdersByteForByte) {
    // An ID tells kinds apart only below the same parent: "id" and "symbol" both have 0, because
    // "symbol" belongs inside "leg".
    const std::map<std::string, elementWithID> kinds{
        {"id", {0, "<field tag='id' type='unsigned'/>"}},       {"desk", {1, "<field tag='desk' type='string'/>"}},
        {"batch", {2, "<field tag='batch' type='unsigned'/>"}}, {"leg", {3, "<group tag='leg'/>"}},
        {"symbol", {0, "<field tag='symbol' type='string'/>"}}, {"change", {1, "<field tag='change' type='signed'/>"}},
        {"note", {4, "<field tag='note' type='string'/>"}}};
    copyFrozenFiles("orders");
    stdSink sink(storeConfig());
    std::istringstream lines(readFile("orders.txt"));
    for (std::string line; std::getline(lines, line); endRecord(sink)) {
        std::istringstream parts(line);
        bool afterEndTag = false;
        // A start tag after a start tag goes down, one after an end tag goes sideways, and an end
        // tag goes up only if it follows another end tag. So
        // "<id>7</id><leg><symbol>X</symbol></leg>" gives startChild for id, nextSibling for leg,
        // startChild for symbol and one endElement for "/leg"; "/id" and "/symbol" give no call.
        for (std::string tag, text; parts.ignore() && std::getline(parts, tag, '>'); afterEndTag = tag[0] == '/') {
            for (text.clear(); parts.peek() != '<' && !parts.eof();) {
                text += static_cast<char>(parts.get());
            }
            if (tag[0] != '/') {
                afterEndTag ? sink.nextSibling(kinds.at(tag), asBytes(text))
                            : sink.startChild(kinds.at(tag), asBytes(text));
            } else if (afterEndTag) {
                sink.endElement({});
            }
        }
    }
    ASSERT_TRUE(sink.close());
    for (const std::string suffix : {".dt", ".di", ".dd"}) {
        // The comparison is made inside EXPECT_TRUE so that a mismatch names the suffix instead of
        // printing binary files.
        EXPECT_TRUE(readFile("s" + suffix) == readFile("orders" + suffix)) << suffix;
    }
}

TEST_F(StoreWriter, WritesAPageForEvery2048Records) {
    for (const auto& [records, pages] : {std::pair(0U, 0U), {2048, 1}, {2049, 2}}) {
        writeStore(std::vector<Record>(records));
        // The index grows by eight bytes a page: 12 bytes without records, 20 for 2048 records and
        // 28 once record 2049 starts a second page.
        EXPECT_EQ(readFile("s.di").size(), 12 + 8 * pages);
        EXPECT_EQ(readStore().size(), records);
    }
    testing::internal::CaptureStdout();
    writeStore({{}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "recs 1  hdrs 2  cont 0  rec 1  avg size 3\r");
}

TEST_F(StoreWriter, ContentIsKeptAsRecordedOrLeftOut) {
    stdSink sink(storeConfig());
    const elementWithID price(0, "<field type='unsigned' decimals='2' skip=','/>");
    const elementWithID text(1, "<field type='string'/>");
    sink.startChild(price, {});
    // The field drops the comma and keeps two decimals, so "1,200.5" becomes 120050. "007 apples"
    // is read up to the space and, having no decimal point, gives 7. An empty text and a negative
    // number leave the step in place but without content.
    for (const char* content : {"", "1,200.5", "-1", "007 apples"}) {
        sink.nextSibling(price, asBytes(content));
    }
    sink.nextSibling(text, asBytes(""));
    sink.startChild(elementWithID(0, "<group/>"), asBytes("no codec"));
    // Content given on the way up belongs to the parent that is returned to, here the text field
    // with ID 1. The next call climbs out of the top level, where no parent can take it, so its
    // content is dropped.
    sink.endElement(asBytes("on the way up"));
    sink.endElement(asBytes("a root has none"));
    endRecord(sink);
    sink.close();
    EXPECT_THAT(readStore(), ElementsAre(Record{{kDown},
                                                {kNext},
                                                {kNext, 0, "120050"},
                                                {kNext},
                                                {kNext, 0, "7"},
                                                {kNext, 1},
                                                {kDown},
                                                {kUp, 1, "on the way up"},
                                                {kUp}}));
}

TEST_F(StoreWriter, KindsAreFoundByTagAndSavedWithAttributesOnly) {
    stdSink sink(storeConfig());
    // Without an ID of its own, a kind is numbered by the sink: "a" gets 1 and "b" gets 2. Child
    // elements such as <tag> count as attributes and are saved as such, while the loose text is
    // lost.
    const basicElement outer("<field><tag>a</tag><type>signed</type>loose text</field>");
    sink.startChild(outer, asBytes("-4"));
    sink.startChild(elementWithID(0, "<field type='string'/>"), asBytes("x"));
    sink.endElement({});
    sink.nextSibling(basicElement("<group tag='b'/>"), {});
    // The tag alone decides, so this element is taken as kind 1 despite its other name, and "5" is
    // encoded as signed.
    sink.nextSibling(basicElement("<other tag='a'/>"), asBytes("5"));
    endRecord(sink);
    sink.close();
    EXPECT_THAT(readStore(),
                ElementsAre(Record{{kDown, 1, "-4"}, {kDown, 0, "x"}, {kUp, 1}, {kNext, 2}, {kNext, 1, "5"}, {kUp}}));
    EXPECT_THAT(classTreeText(), HasSubstr("<field size=\"8\" tag=\"a\" type=\"signed\">\n<field type=\"string\"/>"));
}

TEST_F(StoreWriter, StopsAtMax) {
    for (const unsigned max : {10U, 2048U}) {
        stdSink sink(storeConfig("max='" + std::to_string(max) + "'"));
        // The send that fills the store already returns false, though its record is kept. With max
        // 10, nine sends succeed and raise the count to 10, and the tenth ends the loop. The bound
        // on sent stops a sink that never refuses, which would then show 11.
        unsigned sent = 1;
        while (send(sink, {}) && sent <= max) {
            ++sent;
        }
        EXPECT_EQ(sent, max);
        EXPECT_FALSE(sink.startChild(basicElement(), {}));
        EXPECT_FALSE(send(sink, {}));
        EXPECT_TRUE(sink.close());
        EXPECT_EQ(readStore().size(), max);
    }
    stdSink full(storeConfig("max='0'"));
    EXPECT_FALSE(full.startChild(basicElement(), {}));
}

TEST_F(StoreWriter, AnUnfinishedRecordLeavesNoTrace) {
    const Record whole{{kDown, kText, "whole"}, {kUp}};
    writeStore({whole});
    const std::string files = readFile("s.dt") + readFile("s.di") + readFile("s.dd");
    {
        stdSink sink(storeConfig());
        send(sink, whole);
        sink.startChild(elementWithID(kText, ""), asBytes("cut"));
        // This kind occurs only in the unfinished record, so the class tree must forget it along
        // with the content. The block ends the sink before the files are compared.
        sink.startChild(elementWithID(3, "<field type='string'/>"), asBytes("short"));
    }
    EXPECT_EQ(readFile("s.dt") + readFile("s.di") + readFile("s.dd"), files);
}

TEST_F(StoreWriter, RefusesAtOnceWhatCouldNeverBeSaved) {
    stdSink sink(storeConfig());
    EXPECT_FALSE(sink.endElement({}));
    EXPECT_THROW(sink.startChild(elementWithID(~0U, ""), {}), File_Cant_Write);
    EXPECT_THROW(sink.startChild(basicElement("<open"), {}), XML_Error);
    // Each pass goes one level deeper until a level is refused. None of the refused calls may
    // spoil the open record, which is ended and read back below.
    EXPECT_THROW(while (sink.startChild(elementWithID(0, ""), {})){}, File_Cant_Write);
    const unsigned depth = sink.depth();
    endRecord(sink);
    sink.close();
    // Each level takes one step down and one up, so a depth of 3 would give 6 steps.
    EXPECT_THAT(readStore(), ElementsAre(testing::SizeIs(2 * depth)));
}

TEST_F(StoreWriter, APageThatDoesNotReadBackIsCorrupt) {
    const auto recordOfText = [](const char* text) { return Record{{kDown, kText, text}, {kUp}}; };
    writeStore({recordOfText("ab")});
    const std::string other = readFile("s.dd");
    stdSink sink(storeConfig());
    // The foreign page goes in after the sink has opened its files, so that opening cannot replace
    // it. It has the length and the letters of the new page, and differs only in their order.
    writeFile("s.dd", other);
    const FailingDisk disk(0, FailingDisk::Kind::Silently);
    send(sink, recordOfText("ba"));
    EXPECT_THROW(sink.close(), File_Corrupt);
    // The error is thrown once; closing again just returns false.
    EXPECT_FALSE(sink.close());
}

TEST_F(StoreWriter, SaysWhyItCannotOpen) {
    for (const auto& [xml, why] : {std::pair("<store dt='a' dd='b'/>", "\"di\""), {"<store dt='no/a'/>", "no/a"}}) {
        try {
            const stdSink sink{Configuration(xml)};
            ADD_FAILURE() << xml;
        } catch (const stdSink::cantOpen& error) {
            EXPECT_STREQ(error.what(), "Can't open Standard Sink.");
            EXPECT_THAT(error.why().what(), HasSubstr(why));
        }
    }
}

TEST_F(StoreWriter, EveryFailedWriteIsReportedAndLeavesNoWrongStore) {
    std::vector<Record> records = randomRecords(20, 1);
    // The empty records in the middle make 2068 in all, which spreads the random ones over two
    // pages.
    records.insert(records.begin() + 10, stdSink::kRecordsPerPage, {});
    for (const auto kind : {FailingDisk::Kind::Once, FailingDisk::Kind::ForGood}) {
        // Each round lets a later disk call fail, until one finishes before its failure is due. By
        // then every call has failed once, for each kind of failure.
        for (int call = 0;; ++call) {
            SCOPED_TRACE(call);
            bool reported = false;
            {
                // The inner block limits the failures to writing, since the checks after it need a
                // working disk to read the store.
                const FailingDisk disk(call, kind);
                try {
                    writeStore(records);
                } catch (const Exception& error) {
                    EXPECT_THAT(error.what(), testing::ContainsRegex("Can't (write|close)"));
                    reported = true;
                }
                if (!disk.hasFailed()) {
                    // Guards against a disk that intercepts nothing, which would end the loop at
                    // once with no failure tried.
                    EXPECT_GT(call, 5);
                    break;
                }
            }
            EXPECT_TRUE(reported);
            // A failure at the very end leaves a store that is complete.
            EXPECT_TRUE(!storeOpens() || readStore() == records);
        }
    }
}

TEST(AttributeNames, OnlyReservedNamesHaveCodes) {
    EXPECT_EQ(attributeNameRegistry::lookup("ombix:unsigned"), 82);
    // The prefix is part of the name, so a plain attribute called "unsigned" gets 0, the answer
    // for a name without a code.
    EXPECT_EQ(attributeNameRegistry::lookup("unsigned"), 0);
}

}  // namespace
}  // namespace Ombix
