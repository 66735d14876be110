/*
 * Exercises the collators, which turn an index's raw bytes or a query's text into keys, compare
 * and print them, and store them whole or as a difference from the key before. collatorFor() has
 * the factory build one from the attributes of an index element, and keyOf() makes keys with it.
 * The last test takes the collator that an Index hands to its host, which can compare keys but not
 * make them.
 */
#include "ombix/index/collator/collator_factory.h"
#include "ombix/index/collator/text_collator.h"
#include "ombix/index/index.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using namespace std::string_literals;

SharedPointer<internalCollator> collatorFor(const std::string& attributes) {
    return createCollator(fromStd("<index " + attributes + "/>"));
}

Key keyOf(const internalCollator& collator, std::string_view bytes, BytePool* pool = nullptr) {
    return collator.makeKey(asBytes(bytes).data, bytes.size(), pool);
}

using CollatorTest = InScratchDirectory;

TEST_F(CollatorTest, FactoryPicksTheWidthOrSaysWhatIsWrong) {
    // A size is rounded: 0 gives 4 bytes and 5 gives 8, while an integer without a size gets 8.
    // Text answers 0, as its keys vary in length, and a date stays at 4 bytes although 8 are asked
    // for.
    for (const auto& [attributes, size] : std::vector<std::pair<std::string, unsigned>>{
             {"type='string' size='4'", 0},
             {"type='unsigned'", 8},
             {"type='unsigned' size='0'", 4},
             {"type='signed' size='4'", 4},
             {"type='signed' size='5'", 8},
             {"type='date' size='8'", 4},
         }) {
        EXPECT_EQ(collatorFor(attributes).data()->getFixedSize(), size) << attributes;
    }
    for (const auto& [attributes, cause] : {std::pair("", "Can't find attribute \"type\""), {"type='Signed'", ""}}) {
        try {
            collatorFor(attributes);
            ADD_FAILURE() << attributes;
        } catch (const Collator::CantCreate& error) {
            EXPECT_THAT(error.why().what(), testing::StartsWith(cause));
            // A missing attribute is passed on as the cause of the failure. A type that is merely
            // spelled with a capital is refused too, but with no cause behind it.
            EXPECT_EQ(!error.why(), *cause == 0);
        }
    }
    EXPECT_THROW(collatorFor("type='signed' fixed='x'"), XML_Bad_Value);
}

TEST_F(CollatorTest, KeysPrint) {
    struct Case {
        // A row of three values expects the same text from both ways of printing. Dates and times
        // give a fourth, because the String has separators and the buffer gets bare digits.
        std::string attributes, bytes, text, buffered = text;
    };
    // A negative fixed places the decimal point: 12345 with -2 is 123.45, and 42 with -3 is .042,
    // with no zero in front. A fixed of 2 prints nothing. An unsigned value of 8 bytes prints as
    // if it were signed. Text goes in as Latin-1 and comes out as UTF-8, and a NUL inside does not
    // end it.
    for (const Case& c : std::vector<Case>{
             {"type='signed' size='4'", cell(-42), "-42"},
             {"type='unsigned' size='4'", cell(-1), "4294967295"},
             {"type='unsigned'", cell(INT64_MIN), "-9223372036854775808"},
             {"type='signed' fixed='-2'", cell(12345), "123.45"},
             {"type='signed' fixed='-2' decimal=','", cell(100), "1,00"},
             {"type='signed' fixed='-3'", cell(42), ".042"},
             {"type='signed' fixed='-2'", cell(-5), "-.05"},
             {"type='signed' fixed='-2'", cell(0), "0"},
             {"type='signed' fixed='2'", cell(7), ""},
             {"type='signed' fixed='-2147483648'", cell(7), ""},
             {"type='date'", cell(20090315), "2009.03.15", "20090315"},
             {"type='time'", cell(93005), "9:30:05", "093005"},
             {"type='string'", "caf\xE9\0!"s, "caf\xC3\xA9\0!"s},
         }) {
        auto collator = collatorFor(c.attributes);
        const Key key = keyOf(*collator.data(), c.bytes);
        EXPECT_EQ(asStd(collator.data()->keyToString(key)), c.text) << c.attributes;

        std::array<unsigned short, 32> units{};
        Buf<unsigned short> buffer(units.data(), units.size());
        const unsigned length = collator.data()->keyToString(key, &buffer);
        EXPECT_EQ(length ? asStd(String(units.data(), length)) : "", c.buffered) << c.attributes;

        // Room for two units, at the very end of the array, places 30 and 31. Text is cut to fit
        // and answers 2; a number, date or time that does not fit answers 0 instead of giving
        // wrong digits.
        Buf<unsigned short> tooShort(units.data() + 30, 2);
        if (c.buffered.size() > 2) {
            EXPECT_EQ(collator.data()->keyToString(key, &tooShort), c.attributes == "type='string'" ? 2 : 0);
        }
    }
}

TEST_F(CollatorTest, QueryTextNamesAValueOrNone) {
    const auto four = [](std::int64_t value) { return cell(value).substr(0, 4); };
    // Separated parts are joined as decimal digits: 2009.3.5 becomes 2009 * 10000 + 3 * 100 + 5 =
    // 20090305. Text that names no value gives a key of no bytes. Letters are raised to capitals,
    // and ÿ ends as a question mark since its capital lies outside Latin-1. The literal with ß is
    // split because the e after it would be read as part of the hex escape.
    for (const auto& [attributes, text, bytes] : std::vector<std::array<std::string, 3>>{
             {"type='unsigned' size='4'", "-1", four(-1)},
             {"type='signed'", "-12", cell(-12)},
             {"type='signed'", "abc", ""},
             {"type='signed' fixed='-2'", "12", ""},
             {"type='date'", "20090305", four(20090305)},
             {"type='date'", "2009.3.5", four(20090305)},
             {"type='date'", "2009-3-5", four(20090305)},
             {"type='date'", "2009/3/5", four(20090305)},
             {"type='date'", "2009.13.01", ""},
             {"type='date'", "2009.01.32", ""},
             {"type='date'", "2009.03", ""},
             // A plain number is not checked, and separated parts only against 12 and 31.
             {"type='date'", "20001232", four(20001232)},
             {"type='date'", "200012", four(200012)},
             {"type='date'", "2000-02-30", four(20000230)},
             {"type='date'", "2000-12-32", ""},
             {"type='time'", "9.30.05", four(93005)},
             {"type='time'", "12:60:60", four(126060)},
             {"type='time'", "12:61:00", ""},
             {"type='time'", "12:-1:00", ""},
             {"type='string' case='0'", "ibm\xC3\xA9\xE2\x82\xAC", "IBM\xC9?"},
             {"type='string'",
              "stra\xC3\x9F"
              "e \xC3\xBF",
              "STRASSE ?"},
         }) {
        auto collator = collatorFor(attributes);
        const internalCollator::mKey key = collator.data()->stringToKey(fromStd(text));
        EXPECT_EQ(asStd(Ref(key.bytes, key.size)), bytes) << attributes << ' ' << text;
    }
}

TEST_F(CollatorTest, OverlongValuesAreRefused) {
    BytePool pool;
    auto text = collatorFor("type='string'");
    EXPECT_EQ(text.data()->getKeySize(keyOf(*text.data(), std::string(32767, 'x'), &pool)), 32767);
    EXPECT_THROW(keyOf(*text.data(), std::string(32768, 'x'), &pool), Collator::Key_Too_Long);
    // KeysPrint gives 64-bit cells to four-byte collators, and they pass; nine bytes do not. The
    // message names the width of the key, 4.
    EXPECT_THAT([] { keyOf(*collatorFor("type='signed' size='4'").data(), "123456789"); },
                testing::ThrowsMessage<Collator::Key_Too_Long>(
                    testing::EndsWith("actual length 9, maximum for this collator 4")));
}

TEST_F(CollatorTest, KeysSurviveFilesAndStreams) {
    for (const auto& [attributes, bytes] : std::vector<std::array<std::string, 2>>{
             {"type='signed' size='4'", cell(-7)},
             {"type='unsigned'", "\x01\x02"},
             {"type='string'", "short"},
             {"type='string'", "longer than a word"},
         }) {
        auto holder = collatorFor(attributes);
        internalCollator& collator = *holder.data();
        BytePool pool;
        File file;
        ASSERT_TRUE(file.open("keys", File::RandomWriteNew) && collator.writeKey(&file, asBytes(bytes)) &&
                    file.seek(0));
        const Key key = collator.readKey(&file, &pool);
        EXPECT_TRUE(collator.eq(key, asBytes(bytes))) << bytes;
        // The key was all that the file held, so a second read meets the end and must not return a
        // made-up key.
        EXPECT_THROW(collator.readKey(&file, &pool), File_Cant_Read);

        MemBitStream stream;
        ASSERT_TRUE(collator.writeKey(&stream, key) && stream.seek(0));
        // Three reads below share this room. The longest key has 18 bytes, so even three full
        // copies need no more than 54.
        unsigned char* cursor = pool.alloc(100);
        EXPECT_TRUE(collator.eq(collator.readKey(&stream, &cursor), key)) << bytes;
        MemBitStream cut(stream.getBuf(), stream.getBytePos() - 1);
        EXPECT_THROW(collator.readKey(&cut, &cursor), MemBitStream::Corrupt) << bytes;

        stream.clear();
        // Against an empty key the whole value has to be stored, so the loss of the last byte must
        // show here as well.
        ASSERT_TRUE(collator.makeDeltaKey(Key(), key, &stream));
        cut.setBuf(stream.getBuf(), stream.getBytePos() - 1);
        EXPECT_THROW(collator.makeAbsKey(Key(), &cut, &cursor), MemBitStream::Corrupt) << bytes;
    }
}

TEST_F(CollatorTest, TextDeltaStoresHowTheSharedPrefixChanged) {
    UTF8_Codepoint_Collator collator;
    MemBitStream stream;
    collator.makeDeltaKey(Key(), keyOf(collator, "ABC"), &stream);
    collator.makeDeltaKey(keyOf(collator, "ABC"), keyOf(collator, "ABD"), &stream);

    // A text delta is a number for the shared prefix, the count of new bytes, and those bytes. ABC
    // after nothing gives 0, 3 and 24 bits. ABD shares AB with ABC, so the shared length goes from
    // 0 to 2, and 2, 1 and the 8 bits of D follow.
    MemBitStream expected;
    expected.addVar(0), expected.addVar(3U), expected.addBits(24, asBytes("ABC").data);
    expected.addVar(2), expected.addVar(1U), expected.addBits(8, asBytes("D").data);
    EXPECT_EQ(asStd(Ref(stream.getBuf(), stream.getBytePos())), asStd(Ref(expected.getBuf(), expected.getBytePos())));
}

TEST_F(CollatorTest, HostsCanCompareButNotMakeKeys) {
    const Index index(Configuration("<index type='string'/>"));
    const std::unique_ptr<Collator> collator(index.getCollator()->clone());
    const UTF8_Codepoint_Collator maker;
    const Key ab = keyOf(maker, "AB");
    const Key abc = keyOf(maker, "ABC");
    // An empty key sorts first, a prefix sorts before what continues it, and bytes compare as
    // unsigned, so 0x80 comes after the letters. eqPrefix() asks whether its first key starts with
    // the second, not the reverse.
    EXPECT_TRUE(collator->lt(Key(), ab) && collator->lt(ab, abc) && collator->lt(abc, keyOf(maker, "\x80")));
    EXPECT_TRUE(collator->eqPrefix(abc, ab) && !collator->eqPrefix(ab, abc));

    MemBitStream stream;
    EXPECT_FALSE(collator->makeDeltaKey(ab, abc, &stream));
    EXPECT_EQ(Collator::getKeyVal(collator->makeKey(asBytes("AB").data, 2, nullptr)), 0);
}

}  // namespace
}  // namespace Ombix
