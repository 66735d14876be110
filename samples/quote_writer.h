#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ombix/util/file.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix::Samples {

/// Prices are in units of 1e-8.
inline constexpr std::uint64_t kCent = 1000000;

struct Quote {
    std::string symbol;  ///< 1 to 15 capital letters
    unsigned date = 0;   ///< YYYYMMDD, in the years 2000 to 2006
    char exchange = 0;
    unsigned time = 0;      ///< HHMMSS
    std::uint64_t bid = 0;  ///< bid and offer are both whole cents, or both 64ths
    unsigned bidSize = 0;
    std::uint64_t offer = 0;  ///< not below the bid
    unsigned offerSize = 0;
    unsigned char mode = 0;
    std::string mmid;  ///< empty for none
};

/// Every code that the quotes of one file use.
struct QuoteCodes {
    std::string exchanges;             ///< at most 16
    std::vector<unsigned char> modes;  ///< at most 8
    std::vector<std::string> mmids;    ///< at most 31, of up to 4 characters
};

/// Writes a pair of quote files, holding one block at a time. Quotes may come in any order, and pack best by date,
/// symbol and time.
class QuoteWriter {
public:
    QuoteWriter(const String& indexPath, const String& dataPath, QuoteCodes codes);

    /// Throws `std::invalid_argument` for a quote that the format cannot hold.
    void add(const Quote& quote);
    /// Completes both files.
    void finish();

private:
    [[nodiscard]] bool continuesGroup(const Quote& quote) const;
    [[nodiscard]] bool fitsInBlock(const Quote& quote) const;
    [[nodiscard]] bool carriesDate(const Quote& quote) const;
    void beginBlock(const Quote& quote);
    void endBlock();
    void beginGroup(const Quote& quote);
    void addFurtherQuote(const Quote& quote);
    void addSizesAndCodes(MemBitStream& stream, const Quote& quote) const;
    void writeIndexFile();

    File indexFile_;
    File dataFile_;
    QuoteCodes codes_;
    std::uint64_t rows_ = 0;
    std::vector<std::uint16_t> blockRows_;  ///< of the blocks written so far

    MemBitStream headers_;
    MemBitStream changes_;
    std::uint16_t rowsInBlock_ = 0;
    unsigned furtherQuotes_ = 0;
    std::uint64_t tick_ = 0;
    Quote previous_;
};

}  // namespace Ombix::Samples
