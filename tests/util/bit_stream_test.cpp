/*
 * Checks the bit streams in memory and on files, against bit strings spelled out in full and by
 * reading back what was written. bitsOf shows the bits of a MemBitStream as text. MixedCodes
 * writes a fixed list of values in several codes and expects them again in the same order, from
 * either kind of stream. FileBitStreamTest puts bytes into a file and opens a window of bits on
 * it.
 */
#include <functional>
#include <limits>
#include <random>

#include "ombix/util/file_bit_stream.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

/// What `write` puts into a stream, first bit first.
std::string bitsOf(const std::function<void(MemBitStream&)>& write) {
    MemBitStream stream;
    write(stream);
    std::string bits;
    for (unsigned i = 0; i < stream.getBitPos(); ++i) {
        // Bits fill a byte from its lowest up: bit 10 of the stream is bit 2 of byte 1.
        bits += (stream.getBuf()[i / 8] >> i % 8 & 1) != 0 ? '1' : '0';
    }
    return bits;
}

TEST(MemBitStream, WritesTheBitsOfTheFormat) {
    // A code is a class k, written as addTriInt does, and then the distance from the first value
    // of that class in 2k bits. Class 2 begins at 5, so 20 is "01" for the class and "1111" for
    // 15.
    const std::vector<std::pair<unsigned, std::string>> varInts{
        {0, "00"},
        {1, "1000"},
        {4, "1011"},
        {5, "010000"},
        {20, "011111"},
        {21, "1100000000"},
        {86, "111010000000"},
        {~0U,
         "111111111110"
         "01010101010101010101010101010101"},
    };
    for (const auto& example : varInts) {
        EXPECT_EQ(bitsOf([&](MemBitStream& s) { s.addVar(example.first); }), example.second);
        EXPECT_EQ(MemBitStream::lenVar(example.first), example.second.size());
    }
    EXPECT_EQ(MemBitStream::lenVar(~std::uint64_t{0}), 86U);
    // The magnitude comes first, then a sign bit, 1 for negative. Zero has no sign bit.
    EXPECT_EQ(bitsOf([](MemBitStream& s) { s.addVar(-1), s.addVar(0), s.addVar(1); }),
              "10001"
              "00"
              "10000");
    // For a signed value the sign is the first of the four bits, and the magnitude 3 takes the
    // other three, lowest first. Of 0xFE only the two low bits are kept.
    EXPECT_EQ(bitsOf([](MemBitStream& s) { s.addBits(4, -3), s.addBits(2, 0xFEU), s.addBits(3, 0U); }),
              "1110"
              "01"
              "000");
    // Each pair of ones adds 3 and goes on, and the first other pair ends the number: 16 * 3 + 2 =
    // 50.
    EXPECT_EQ(bitsOf([](MemBitStream& s) { s.addTriInt(50); }), std::string(32, '1') + "01");
    EXPECT_EQ(bitsOf([](MemBitStream& s) { s.addBit(false), s.addBits(35, asBytes("\1\0\0\x80\xFD").data); }),
              "01" + std::string(30, '0') + "1101");
}

/// Values of every length at every offset in a byte, in every code.
class MixedCodes {
public:
    MixedCodes() {
        std::mt19937_64 random;
        for (unsigned k = 1; k <= kLastVarClass64; ++k) {
            // The last value of one class and the first of the next, where the length of the code
            // changes.
            values_.insert(values_.end(), {kVarBase[k] - 1, kVarBase[k]});
        }
        for (int i = 0; i < 2000; ++i) {
            values_.push_back(random() >> random() % 64);
        }
    }

    void write(MemBitStream& stream) const {
        for (const std::uint64_t value : values_) {
            stream.addVar(value);
            stream.addVar(static_cast<unsigned>(value));
            stream.addVar(static_cast<int>(value));
            stream.addVar(static_cast<std::int64_t>(~value));
            stream.addBits(bitsNeeded64(value), value);
            stream.addBits(64, static_cast<std::int64_t>(value));
            stream.addTriInt(value % 48);
        }
    }

    template <class Stream>
    void expectIn(Stream& stream) const {
        // Nothing in the stream marks where a code begins, so the reads must match write in order,
        // type and width.
        for (const std::uint64_t value : values_) {
            ASSERT_EQ(stream.template getVar<std::uint64_t>(), value);
            ASSERT_EQ(stream.template getVar<unsigned>(), static_cast<unsigned>(value));
            ASSERT_EQ(stream.template getVar<int>(), static_cast<int>(value));
            ASSERT_EQ(stream.template getVar<std::int64_t>(), static_cast<std::int64_t>(~value));
            ASSERT_EQ(stream.template getBits<std::uint64_t>(bitsNeeded64(value)), value);
            ASSERT_EQ(stream.template getBits<std::int64_t>(64), static_cast<std::int64_t>(value));
            ASSERT_EQ(stream.getTriInt(), value % 48);
        }
    }

private:
    std::vector<std::uint64_t> values_;
};

TEST(MemBitStream, ReadsBackEveryCodeUpToTheLastByte) {
    const MixedCodes codes;
    MemBitStream growing;
    codes.write(growing);

    std::vector<unsigned char> bytes(growing.getBytePos());
    // This buffer has no byte to spare, so the last codes must be written and read without the
    // help of anything beyond it.
    MemBitStream fixed(bytes.data(), growing.getBytePos());
    codes.write(fixed);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), growing.getBuf()));
    fixed.seek(0);
    codes.expectIn(fixed);
    EXPECT_EQ(fixed.getBitPos(), growing.getBitPos());
    EXPECT_NO_THROW(fixed.checkNoOverrun());
}

TEST(MemBitStream, TheMostNegativeValueSurvivesOnlyAsAVarInt) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    MemBitStream stream;
    stream.addVar(kLowest);
    stream.addBits(32, kLowest);
    stream.seek(0);
    EXPECT_EQ(stream.getVar<int>(), kLowest);
    // One of the 32 bits is the sign, and the 31 left hold only the zeros of the magnitude 2^31.
    EXPECT_EQ(stream.getBits<int>(32), 0);
}

TEST(MemBitStream, StaysInsideAFixedBuffer) {
    unsigned char byte = 0;
    MemBitStream stream(&byte, 1);
    EXPECT_TRUE(stream.addBits(3, 0U) && stream.fillByte());
    EXPECT_FALSE(stream.addBits(6, 0U));
    EXPECT_FALSE(stream.seek(9));
    EXPECT_EQ(byte, 0xF8);

    // fillByte set the upper five bits but did not move on, so six bits are asked for where five
    // are left. The position stays, and checkNoOverrun tells of it later.
    EXPECT_EQ(stream.getBits<unsigned>(6), 0U);
    EXPECT_EQ(stream.getBitPos(), 3U);
    EXPECT_THROW(stream.checkNoOverrun(), MemBitStream::Corrupt);
    EXPECT_EQ(stream.getTriInt(), kNoTriInt);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_THROW(stream.getVar<unsigned>(), MemBitStream::Corrupt);
}

TEST(MemBitStream, TheFlagTellsTheEndButNotDamage) {
    unsigned char zeros = 0;
    MemBitStream stream(&zeros, 1);
    // A 0 takes two bits, so the byte holds four of them; the flag is already false for the one
    // that reaches the end.
    for (const bool expected : {true, true, true, false, false}) {
        bool ok = !expected;
        EXPECT_EQ(stream.getVar<unsigned>(&ok), 0U);
        EXPECT_EQ(ok, expected);
    }
    MemBitStream wide;
    wide.addVar(kVarBase[kLastVarClass32 + 1]);
    wide.seek(0);
    bool ok = false;
    EXPECT_THROW(wide.getVar<unsigned>(&ok), MemBitStream::Corrupt);
}

TEST(MemBitStream, SelfTestPrintsNothing) {
    testing::internal::CaptureStdout();
    MemBitStream::test();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

class FileBitStreamTest : public InScratchDirectory {
protected:
    void open(const std::string& bytes, std::uint64_t startBit, std::uint64_t bitLen, unsigned bufferSize = 0) {
        writeFile("bits", bytes);
        ASSERT_TRUE(file_.open("bits", File::RandomRead, bufferSize) && stream_.setFile(&file_, startBit, bitLen));
    }

    File file_;
    FileBitStream stream_;
};

TEST_F(FileBitStreamTest, ReadsEveryCodeAcrossBufferEnds) {
    const MixedCodes codes;
    MemBitStream written;
    written.addBits(13, 0U);
    codes.write(written);
    for (const unsigned bufferSize : {3, 100, 0}) {
        open(asStd(Ref(written.getBuf(), written.getBytePos())), 13, written.getBitPos() - 13, bufferSize);
        codes.expectIn(stream_);
        EXPECT_TRUE(stream_.atEnd());
        EXPECT_EQ(file_.getPos(), written.getBitPos() / 8);
    }
}

TEST_F(FileBitStreamTest, KeepsItsPlaceWhenOthersMoveTheFile) {
    // From the lowest bit up, 0x6D begins with "10" for class 1 and "11" for 3. Class 1 begins at
    // 1, so the value is 4.
    open(std::string(10, '\0') + "\x6D" + std::string(89, '\0'), 0, 0);
    file_.seek(10);
    // All ones as the start stand for the file's own position, and length 0 for the rest of the
    // file: 90 bytes are 720 bits.
    ASSERT_TRUE(stream_.setFile(&file_, ~std::uint64_t{0}, 0));
    EXPECT_EQ(stream_.getBitLen(), 720U);
    file_.seek(50);
    EXPECT_EQ(stream_.getVar<unsigned>(), 4U);
    EXPECT_EQ(file_.getPos(), 10U);
    stream_.finishByte();
    stream_.finishByte();
    EXPECT_EQ(file_.getPos(), 11U);
    EXPECT_TRUE(stream_.seek(720));
    EXPECT_FALSE(stream_.seek(721));
}

TEST_F(FileBitStreamTest, OnesUpToTheEndOfTheWindowAreNoValue) {
    for (const unsigned ones : {1, 31, 32, 57, 150}) {
        open(std::string(bytesForBits(ones), '\xFF') + '\0', 0, ones);
        bool ok = true;
        EXPECT_EQ(stream_.getVar<unsigned>(&ok), 0U);
        EXPECT_TRUE(!ok && stream_.atEnd()) << ones;
        EXPECT_THROW(stream_.getVar<unsigned>(), MemBitStream::Corrupt);
    }
}

TEST_F(FileBitStreamTest, DamageAndMissingBytesThrow) {
    // Here zeros follow the 32 ones inside the window, which makes them damage and not an end.
    open(std::string("\xFF\xFF\xFF\xFF\0", 5), 0, 0);
    EXPECT_THROW(stream_.getTriInt(), File_Corrupt);
    open("\xFF", 0, 100);
    EXPECT_THROW(stream_.getTriInt(), File_Corrupt);
    open("\x34\x12", 0, 4);
    // The window of 4 bits does not limit getBits, but the file does: of its 16 bits 4 are left
    // after this, so 5 more cannot be read.
    EXPECT_EQ(stream_.getBits<unsigned>(12), 0x234U);
    EXPECT_THROW(stream_.getBits<unsigned>(5), File_Cant_Read);
}

}  // namespace
}  // namespace Ombix
