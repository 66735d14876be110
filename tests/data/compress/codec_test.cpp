/*
 * Takes columns of texts through the encoder and decoder that a field element selects, and checks
 * the values, the exact bits and the refusals. The fixture fills an encoder with every value, asks
 * for its estimate, then writes one header and one entry per value; the decoder reads those bytes
 * back from a scratch file. Both helpers share one byte pool, and the last decoder and estimate
 * stay in the fixture for a test to look at afterwards.
 */
#include <numeric>

#include "ombix/data/compress/codec_factory.h"
#include "ombix/data/compress/text_codec.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using Texts = std::vector<std::string>;

Configuration field(const std::string& attributes) {
    return String(("<field " + attributes + "/>").c_str());
}

Texts repeated(std::initializer_list<std::pair<const char*, unsigned>> runs) {
    Texts texts;
    for (const auto& [text, count] : runs) {
        texts.insert(texts.end(), count, text);
    }
    return texts;
}

Texts numbersFrom(std::int64_t first, std::int64_t step, int count) {
    Texts texts;
    // The step is added only while another value is needed, because one more addition after the
    // last value could overflow a signed integer. A count of 0 gives no texts.
    for (std::int64_t value = first; std::ssize(texts) < count; value += std::ssize(texts) < count ? step : 0) {
        texts.push_back(std::to_string(value));
    }
    return texts;
}

/// A field of a stream written by hand: a var-int, unless a width is given.
struct Bits {
    // Being implicit, it lets a plain 3 and a pair such as {5, 3}, the number 5 in three bits,
    // stand side by side in one list.
    Bits(std::uint64_t number, unsigned bits = 0) : value(number), width(bits) {}

    std::uint64_t value;
    unsigned width;
};

std::string bytesIn(const MemBitStream& stream) {
    return asStd(Ref<unsigned char>(stream.getBuf(), stream.getBytePos()));
}

std::string pack(const std::vector<Bits>& fields) {
    MemBitStream stream;
    for (const Bits& bits : fields) {
        bits.width > 0 ? stream.addBits(bits.width, bits.value) : stream.addVar(bits.value);
    }
    return bytesIn(stream);
}

class Codec : public InScratchDirectory {
protected:
    std::string encoded(const std::string& attributes, const Texts& values) {
        const auto encoder = makeEncoder(field(attributes), &pool_);
        // An earlier page must leave nothing behind.
        encoder->add("7654321", 7);
        encoder->reset();
        EXPECT_TRUE(encoder->isEmpty());
        for (const std::string& value : values) {
            EXPECT_TRUE(encoder->add(value.data(), static_cast<unsigned>(value.size())));
        }
        estimate_ = encoder->estimateBits();
        MemBitStream stream;
        EXPECT_TRUE(encoder->writeHeader(&stream));
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_TRUE(encoder->writeNext(&stream));
        }
        return bytesIn(stream);
    }

    // Reads at most count values. A header that the decoder does not recognise gives an empty
    // result, whereas damage leaves as an exception. The file and the stream end with this call,
    // while the decoder stays, with its last value still readable.
    Texts decoded(const std::string& attributes, const std::string& bytes, std::size_t count) {
        writeFile("column", bytes);
        File file;
        FileBitStream stream;
        EXPECT_TRUE(file.open("column", File::RandomRead) && stream.setFile(&file, 0, 0));
        decoder_ = makeDecoder(field(attributes), &pool_);
        Texts values;
        for (const bool known = decoder_->readHeader(&stream); known && values.size() < count;) {
            decoder_->readNext(&stream);
            values.push_back(QString(decoder_->getString()).toLatin1().toStdString());
        }
        return values;
    }

    // Declared before the decoder, and so destroyed after it, because the decoder is given a
    // pointer to this pool.
    BytePool pool_;
    std::unique_ptr<decode> decoder_;
    unsigned estimate_ = 0;
};

TEST_F(Codec, TheFieldChoosesTheEncoder) {
    // Four bytes are chosen only when the limits show that 32 bits are enough: 4294967295 still
    // fits an unsigned field and 4294967296 does not. A signed field needs both limits, so
    // max='100' alone stays at 8.
    const std::vector<std::pair<const char*, const char*>> sizes{
        {"type='unsigned'", "8"},
        {"type='unsigned' max='4294967295'", "4"},
        {"type='unsigned' max='4294967296'", "8"},
        {"type='unsigned' max='-1'", "8"},
        {"type='signed' max='100'", "8"},
        {"type='signed' min='-2147483648' max='2147483647'", "4"},
        {"type='signed' min='-2147483649' max='0'", "8"},
        {"type='string' max='1'", ""}};
    for (const auto& [attributes, size] : sizes) {
        EXPECT_EQ(makeEncoder(field(attributes), &pool_)->getConfig().getValue("size"), size) << attributes;
    }
    for (const Configuration& other : {field(""), field("type='Signed'"), Configuration("<a type='string'/>")}) {
        EXPECT_FALSE(makeEncoder(other, &pool_) || makeDecoder(other, &pool_));
    }
}

TEST_F(Codec, TextsBecomeNumbersAsTheFieldAsks) {
    struct Case {
        const char* attributes;
        std::string text;
        std::optional<std::int64_t> number;
    };
    // With decimals='2' the point moves two places and further digits are cut, not rounded: 12.5
    // becomes 1250 and -12.345 becomes -1234. The limits set the width, not the range: with
    // max='9' the value 4294967295 is accepted, and 4294967296 is refused since it needs more than
    // 32 bits.
    const std::vector<Case> cases{{"type='signed'", "12abc", 12},
                                  {"type='signed'", " +7", 7},
                                  {"type='signed'", "00", 0},
                                  {"type='signed'", "0abc", {}},
                                  {"type='signed'", "abc", {}},
                                  {"type='signed'", "123456789012345678x", {}},
                                  {"type='signed'", "9223372036854775808", {}},
                                  {"type='signed' decimals='2'", "12.5", 1250},
                                  {"type='signed' decimals='2'", "12", 1200},
                                  {"type='signed' decimals='2'", "12.", 1200},
                                  {"type='signed' decimals='2'", "-12.345", -1234},
                                  {"type='signed' decimals='2'", "0", 0},
                                  {"type='signed' skip=','", "1,234.5", 1234},
                                  {"type='signed' decimals='2000000000'", "1", {}},
                                  {"type='signed' decimals='-3'", "1.5", 15},
                                  {"type='unsigned'", "-3", {}},
                                  {"type='unsigned' max='9'", "4294967295", 4294967295},
                                  {"type='unsigned' max='9'", "4294967296", {}},
                                  {"type='signed' min='0' max='9'", "-2147483649", {}}};
    for (const Case& c : cases) {
        // The inner brackets join the character to a std::string first. Without them, adding a
        // character to a const char* would only move the pointer.
        SCOPED_TRACE(c.attributes + (' ' + c.text));
        const auto encoder = makeEncoder(field(c.attributes), &pool_);
        // An empty text is accepted but not counted: if the number after it is refused, isEmpty()
        // must still be true.
        EXPECT_TRUE(encoder->add("", 0));
        ASSERT_EQ(encoder->add(c.text.data(), static_cast<unsigned>(c.text.size())), c.number.has_value());
        EXPECT_EQ(encoder->isEmpty(), !c.number);
        if (c.number) {
            EXPECT_EQ(loadAs<std::int64_t>(encoder->lastRecorded().data), *c.number);
        }
    }
}

TEST_F(Codec, WritesTheDocumentedBits) {
    // After the width 3 and the count 2 come the distinct values, 5 and 7 in three bits each. Then
    // each value is a one-bit index into that list: 0, 0, 1.
    EXPECT_EQ(encoded("type='unsigned'", {"5", "5", "7"}),
              pack({{1, 2}, {0, 1}, 3, 2, {5, 3}, {7, 3}, {0, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(estimate_, 33);
    // The one-bit flag is now 1, for runs. After the list and the total of 100, each run is an
    // index and its length less one, so fifty 7s are index 0 and 49.
    EXPECT_EQ(encoded("type='unsigned'", repeated({{"7", 50}, {"9", 50}})),
              pack({{1, 2}, {1, 1}, 4, 2, {7, 4}, {9, 4}, 100, {0, 1}, 49, {1, 1}, 49}));
    EXPECT_EQ(estimate_, 44);
    // Values are kept as offsets from a base, here 1000 with a sign bit of 1. The offsets 0, 1 and
    // 2 appear as 0, 2 and 4 in three bits.
    EXPECT_EQ(encoded("type='signed' min='0' max='1'", {"-1000", "-999", "-998"}),
              pack({{2, 2}, {0, 1}, 3, 1000, {1, 1}, {0, 3}, {2, 3}, {4, 3}}));
    // The bytes in use are 97 and, by a gap of 0, 98. The text "ab" occurs twice and is listed
    // once; a flag of 1 refers to it, while a flag of 0 starts "b" in full. Lengths are stored
    // less one, so 2 is written as 1 and 1 as 0.
    EXPECT_EQ(encoded("type='string'", {"ab", "b", "ab"}),
              pack({0, 1, 2, 97, 0, 1, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}}));
    EXPECT_EQ(estimate_, 25);
}

TEST_F(Codec, EveryValueOfATypeReadsBack) {
    std::string allBytes(256, 0);
    std::iota(allBytes.begin(), allBytes.end(), 0);
    Texts longRuns;
    for (const std::string& number : numbersFrom(-5000000, 1, 40)) {
        longRuns.insert(longRuns.end(), 30, number);
    }
    const std::vector<std::pair<const char*, Texts>> columns{
        {"type='signed'", repeated({{"-9223372036854775808", 2}, {"9223372036854775807", 1}})},
        {"type='signed'", longRuns},
        {"type='signed'", numbersFrom(INT64_MIN, INT64_MAX / 100, 200)},
        {"type='signed' min='0' max='1'", {"-2147483648", "2147483647", "-2147483648"}},
        {"type='unsigned'", repeated({{"0", 100}})},
        {"type='unsigned'", numbersFrom(INT64_MAX, -1, 50)},
        {"type='unsigned' max='1'", numbersFrom(UINT32_MAX, -3, 50)},
        {"type='string'", {"x", "x"}},
        {"type='string'", {"a", "aaaaa", "aa", "aaaaa"}},
        {"type='string'", {allBytes, std::string(70000, 'z'), allBytes}}};
    for (const auto& [attributes, values] : columns) {
        EXPECT_EQ(decoded(attributes, encoded(attributes, values), values.size()), values) << attributes;
    }
}

TEST_F(Codec, AVeryLongTextOfOneByteReadsBack) {
    const Texts values{std::string(kMaxFillerLength + 1, 'a')};
    // Compared inside EXPECT_TRUE so that a failure does not print the huge text.
    EXPECT_TRUE(decoded("type='string'", encoded("type='string'", values), 1) == values);
}

TEST_F(Codec, TinyColumnsCannotFillTheMemory) {
    // All five reads draw on the fixture's one pool, so a tiny stream that expands to a very long
    // text is repeated until reading it has to be refused.
    const std::string column = encoded("type='string'", {std::string(kMaxFillerLength, 'a')});
    const auto readManyColumns = [&] {
        for (int i = 0; i < 5; ++i) {
            decoded("type='string'", column, 1);
        }
    };
    EXPECT_THROW(readManyColumns(), File_Corrupt);
}

TEST_F(Codec, AccessorsAppendTheValueAndNothingElse) {
    std::vector<char> bytes{'>'};
    std::vector<unsigned short> units;
    for (const auto& [type, value] : {std::pair("type='signed'", "-12"), {"type='string'", "\xE9"}}) {
        decoded(type, encoded(type, {value}), 1);
        decoder_->appendTo(&bytes);
        decoder_->appendTo(&units);
    }
    EXPECT_THAT(bytes, testing::ElementsAre('>', '-', '1', '2', '\xE9'));
    EXPECT_THAT(units, testing::ElementsAre('-', '1', '2', 0xE9));
}

TEST_F(Codec, DamagedColumnsAreCorrupt) {
    constexpr std::uint64_t kHuge = 4000000000;
    // Each stream has to fail in its header or at its first value, as only one value is asked for.
    // The byte list of a string column holds a first byte and then gaps less one, so 255 followed
    // by 0 means 255 and 256.
    const std::vector<std::pair<const char*, std::vector<Bits>>> columns{
        {"type='unsigned'", {{1, 2}, {0, 1}, 65, 1, {0, 64}, {0, 8}}},          // too wide
        {"type='unsigned'", {{1, 2}, {0, 1}, 0, kHuge}},                        // many values of no bits
        {"type='unsigned'", {{1, 2}, {0, 1}, 8, kHuge}},                        // more values than bits
        {"type='unsigned'", {{1, 2}, {0, 1}, 2, 3, {0, 6}, {3, 2}}},            // no such index
        {"type='unsigned'", {{2, 2}, {1, 1}, 0, 5, 2, 2}},                      // runs beyond their count
        {"type='unsigned'", {{2, 2}, {1, 1}, 0, 5, 0}},                         // no value left
        {"type='string'", {0, 0, 2, 255, 0, 0}},                                // a byte above 255
        {"type='string'", {0, 0, 1, 97, kHuge}},                                // many strings of no bits
        {"type='string'", {0, 0, 1, 97, 0, {1, 1}}},                            // no such shared string
        {"type='string'", {0, 0, 3, 97, 0, 0, 0, {0, 1}, {3, 2}}},              // no such byte
        {"type='string'", {0, 32, 1, 97, 0, {0, 1}, {kHuge, 32}}},              // a long text of no bits
        {"type='string'", {0, 32, 2, 97, 0, 0, {0, 1}, {kHuge, 32}, {0, 8}}}};  // longer than the file
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_THROW(decoded(columns[i].first, pack(columns[i].second), 1), File_Corrupt) << i;
    }
    // A 3 in the first two bits is an unknown layout, not damage: readHeader() returns false and
    // nothing is thrown.
    EXPECT_THAT(decoded("type='signed'", pack({{3, 2}}), 1), testing::IsEmpty());
}

}  // namespace
}  // namespace Ombix
