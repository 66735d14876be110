/*
 * Checks how dates and times pack into integers, turn into decimal numbers and write text into a
 * caller's buffer. The text tests share a helper that prefills the buffer, so they see both the
 * length returned and the units left alone.
 */
#include "ombix/base/date_time.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace Ombix {
namespace {

/// A buffer of `capacity` dots after `value.toString` has written to it, with a bar where the text is said to end.
template <class T, class... Options>
std::string written(const T& value, unsigned capacity, Options... options) {
    std::vector<unsigned short> units(capacity, '.');
    Buf<unsigned short> buf(units.data(), capacity);
    const unsigned length = value.toString(&buf, options...);
    return std::string(units.begin(), units.end()).insert(length, "|");
}

TEST(Date, PacksWithoutACalendar) {
    // The day takes the low 5 bits, the month the next 4 and the year the rest, so month 13 and
    // day 0 fit and come back unchanged.
    EXPECT_EQ(std::bit_cast<unsigned>(Date(20240229)), 2024U * 512 + 2 * 32 + 29);
    EXPECT_EQ(Date(20241300).getYMD(), 20241300);
}

TEST(Date, WritesAllOfItsTextOrNothing) {
    EXPECT_EQ(written(Date(20240105), 8, false), "20240105|");
    EXPECT_EQ(written(Date(20240105), 11, true), "2024 01 05|.");
    EXPECT_EQ(written(Date(7, 1, 5), 8, false), "00070105|");
    EXPECT_EQ(written(Date(12345, 1, 5), 9, false), "123450105|");
    // Eight digits do not fit in 7 units: the length is 0 and the dots stay.
    EXPECT_EQ(written(Date(20240105), 7, false), "|.......");
}

TEST(Time, ScalesItsFraction) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Time(93005)), 0x091E0500U);
    EXPECT_EQ(Time(93005).getHMSF(3), 93005000U);
    EXPECT_EQ(Time(93005).getHMSF64(9), 93005000000000U);
    EXPECT_EQ(Time(9, 30, 5, 3, 125).getHMSF(1), 930051U);
}

TEST(Time, WritesAllOfItsTextOrNothing) {
    EXPECT_EQ(written(Time(93005), 6, 3U, false, false), "093005|");
    EXPECT_EQ(written(Time(9, 30, 5, 3, 25), 12, Time::kOwnPrecision, true, true), "09:30:05.025|");
    EXPECT_EQ(written(Time(93005), 5, 0U, false, false), "|.....");
}

}  // namespace
}  // namespace Ombix
