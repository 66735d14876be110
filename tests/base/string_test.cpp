/*
 * Checks how strings are made from 8-bit text, written as UTF-8, converted to and from numbers,
 * and compared.
 */
#include "ombix/base/string.h"

#include <array>
#include <limits>

#include "support/scratch.h"

namespace Ombix {
namespace {

TEST(String, EightBitTextIsLatin1AndEndsAtAZeroByte) {
    EXPECT_EQ(String("\xE4\xF6"), String(QString::fromUtf16(u"äö")));
    // Plain char text is taken byte by byte, so the two UTF-8 bytes of one letter make two
    // characters.
    EXPECT_EQ(String("\xC3\xA4").getLength(), 2U);
    EXPECT_EQ(String("abcdef", 3), "abc");
    EXPECT_EQ(String("ab\0cd", 5), "ab");
    EXPECT_TRUE(!String(static_cast<const char*>(nullptr)));
    EXPECT_EQ(fromLatin1(asBytes({"ab\0cd", 5})).getLength(), 5U);
    EXPECT_TRUE(!fromTerminatedLatin1({asBytes("abc").data, 0}));
}

TEST(String, Utf8IsTerminatedOnlyWhereThereIsRoom) {
    // Unsigned bytes, unlike plain chars, are read as UTF-8.
    const String umlaut(asBytes("\xC3\xA4").data);
    EXPECT_EQ(umlaut.getLength(), 1U);
    // Size 1 leaves half a character, size 2 the whole one without a terminator, and only size 3
    // has room for the zero.
    for (const auto& [size, expected] : {std::pair{0, "...."}, {1, "\xC3..."}, {2, "\xC3\xA4.."}, {3, "\xC3\xA4\0."}}) {
        std::array<unsigned char, 4> buffer{'.', '.', '.', '.'};
        umlaut.toUtf8(buffer.data(), size);
        EXPECT_EQ(asStd(bytesOf(buffer)), std::string(expected, 4));
    }
}

TEST(String, ConvertsNumbersToTheEdgeOfTheirRange) {
    constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
    bool ok = false;
    EXPECT_EQ(String().setNum(kLowest).getInt(&ok), kLowest);
    EXPECT_TRUE(ok);
    // The last text is ten times the lowest value and overflows.
    for (const char* text : {"", "12x", "-92233720368547758080"}) {
        EXPECT_EQ(String(text).getInt(&ok), 0);
        EXPECT_FALSE(ok) << text;
    }
}

TEST(String, OrdersByUnits) {
    // U+10000 is stored as D800 DC00, so its first unit puts it before U+FFFD, against the order
    // of code points.
    const std::vector<String> ascending{
        "", "B", "a", "ab", "abc", QString::fromUtf16(u"\U00010000"), QString::fromUtf16(u"\uFFFD")};
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
}

}  // namespace
}  // namespace Ombix
