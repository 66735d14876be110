#pragma once

// Made-up quotes, the same on every run and every machine.
//
// They cover five days in the order of date, symbol and time. 2,000 symbols are active in proportion to
// 1 / (rank + 10), from 09:30 to 16:00. Each starts between $5 and $120 and walks by a cent.

#include <array>
#include <functional>

#include "ombix/data/configuration.h"
#include "samples/quote_writer.h"

namespace Ombix::Samples {

/// A value and how many rows in a hundred have it.
template <class T>
struct Share {
    T value;
    unsigned percent;
};

inline constexpr unsigned kSymbolCount = 2000;
inline constexpr std::array<unsigned, 5> kDates{20050224, 20050225, 20050228, 20050301, 20050302};
inline constexpr std::array<Share<char>, 8> kExchanges{
    {{'N', 40}, {'T', 25}, {'P', 15}, {'B', 6}, {'C', 5}, {'M', 4}, {'X', 3}, {'D', 2}}};
inline constexpr std::array<Share<unsigned>, 10> kSizes{
    {{1, 30}, {2, 18}, {5, 14}, {10, 12}, {3, 8}, {20, 6}, {15, 5}, {50, 4}, {100, 2}, {250, 1}}};
inline constexpr std::array<Share<unsigned char>, 5> kModes{{{12, 90}, {10, 4}, {3, 3}, {1, 2}, {29, 1}}};
inline constexpr std::array<Share<const char*>, 7> kMmids{
    {{"", 70}, {"ALFA", 9}, {"BRAV", 7}, {"CHAR", 5}, {"DELT", 4}, {"ECHO", 3}, {"FOX", 2}}};

/// Rank 0, the busiest symbol, is A.
[[nodiscard]] std::string symbolOfRank(unsigned rank);

/// Hands exactly `rows` quotes to `take`, in row order.
void makeQuotes(std::uint64_t rows, const std::function<void(const Quote&)>& take);

/// The codes that those quotes use.
[[nodiscard]] QuoteCodes quoteCodes();

/// Writes those quotes to a pair of files, and returns their `quoteStore`.
Configuration writeQuotes(std::uint64_t rows, const String& indexPath, const String& dataPath);

/// The "store" element that opens a pair of quote files as a table.
[[nodiscard]] Configuration quoteStore(const String& indexPath, const String& dataPath);

/// An "index_list" element with one index for each column of a quote table; "rle" where rows come in long runs.
[[nodiscard]] Configuration quoteIndexList(const String& infoPath, const String& dataPath);

}  // namespace Ombix::Samples
