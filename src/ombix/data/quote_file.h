#pragma once

// The reader of quote files. docs/formats/quote-files.md has the whole format.
//
//   index file   [flags:u32] | rows:u64 | exchanges | modes | MMIDs | padding to 256 | rows:u16 per block
//   data file    blocks of 65,536 bytes:  L:u16 | date | group headers || further quotes
//                                         '------- L bytes -----------'
//
// A group is a run of quotes of one symbol. Its header holds the first one in full, and the further ones are stored as
// changes to the one before.

#include <array>
#include <vector>

#include "ombix/data/quote_table.h"

namespace Ombix {

inline constexpr unsigned kQuoteBlockBytes = 65536;
/// Where the row counts of the blocks begin in the index file.
inline constexpr unsigned kQuoteHeaderBytes = 256;
/// A stored date is YYYYMMDD less this.
inline constexpr unsigned kQuoteDateBase = 20000000;
inline constexpr unsigned kMaxSymbolLetters = 15;
inline constexpr unsigned kMmidBytes = 4;

/// The widths of a block's fixed fields.
struct QuoteBits {
    static constexpr unsigned kLength = 16;
    static constexpr unsigned kDate = 16;
    static constexpr unsigned kLetter = 5;
    static constexpr unsigned kExchange = 4;
    static constexpr unsigned kTime = 18;
    static constexpr unsigned kMode = 3;
    static constexpr unsigned kMmid = 5;
    static constexpr unsigned kPriceCode = 3;
};

/// The tick of each price code in units of 1e-8: 1, 1/2, 1/4 ... 1/64, and 1/100.
inline constexpr std::array<std::uint64_t, 1 << QuoteBits::kPriceCode> priceScale{
    100000000, 50000000, 25000000, 12500000, 6250000, 3125000, 1562500, 1000000};

[[nodiscard]] constexpr std::uint64_t scalePrice(unsigned ticks, unsigned code) {
    return ticks * priceScale[code];
}

/// `time` is HHMMSS, and so is the result. The hours run on past 23.
[[nodiscard]] constexpr unsigned addSecondsToTime(unsigned time, unsigned seconds) {
    unsigned minutesAndSeconds = time % 100 + seconds % 60;
    minutesAndSeconds += minutesAndSeconds >= 60 ? 40 : 0;
    minutesAndSeconds += time % 10000 - time % 100 + seconds % 3600 / 60 * 100;
    minutesAndSeconds += minutesAndSeconds >= 6000 ? 4000 : 0;
    return (time / 10000 + seconds / 3600) * 10000 + minutesAndSeconds;
}

/// One decoded row.
struct Quote_Cursor::Quote {
    std::array<unsigned char, kMaxSymbolLetters> symbol;
    std::uint8_t symbolLength;
    std::uint64_t bid;  ///< in units of 1e-8, as the offer
    std::uint64_t offer;
    std::uint32_t bidSize;
    std::uint32_t offerSize;
    std::uint32_t date;  ///< YYYYMMDD
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t time;  ///< HHMMSS
    std::uint32_t hour;
    // Places in the code tables.
    std::uint8_t exchange;
    std::uint8_t mode;
    std::uint8_t mmid;
};

/// The open data file and all that the index file says. It never changes once it is made.
class Quote_Cursor::Data : public QSharedData {
public:
    /// Throws `File_Cant_Open`, or `File_Corrupt` for an index file that is cut short or contradicts itself.
    explicit Data(Configuration* config);
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    bool operator!() const { return !dataFile_; }
    [[nodiscard]] const File* dataFile() const { return &dataFile_; }
    [[nodiscard]] bool groupsHaveExchange() const { return flags_ != 0; }

    [[nodiscard]] std::uint64_t rowCount() const { return firstRows_.back(); }
    /// The block that holds `row`, which must be below the row count.
    [[nodiscard]] unsigned blockOf(std::uint64_t row) const;
    [[nodiscard]] std::uint64_t firstRowOf(unsigned block) const { return firstRows_[block]; }
    [[nodiscard]] unsigned rowsIn(unsigned block) const {
        return static_cast<unsigned>(firstRows_[block + 1] - firstRows_[block]);
    }

    // A quote's codes; null where the index file lists none.
    [[nodiscard]] Ref<unsigned char> exchangeOf(const Quote& quote) const { return exchanges_[quote.exchange]; }
    [[nodiscard]] Ref<unsigned char> modeOf(const Quote& quote) const { return modes_[quote.mode]; }
    [[nodiscard]] Ref<unsigned char> mmidOf(const Quote& quote) const { return mmids_[quote.mmid]; }

private:
    void readCodeTables(File* index, unsigned position);
    void readBlockTable(File* index, std::uint64_t rows);

    File dataFile_;
    std::uint32_t flags_ = 0;
    std::array<unsigned char, kQuoteHeaderBytes> header_{};
    // Ranges of `header_`, one for every value that the field can take.
    std::array<Ref<unsigned char>, 1 << QuoteBits::kExchange> exchanges_;
    std::array<Ref<unsigned char>, 1 << QuoteBits::kMode> modes_;
    std::array<Ref<unsigned char>, 1 << QuoteBits::kMmid> mmids_;
    std::vector<std::uint64_t> firstRows_;  ///< of each block, and then the row count
};

/// The decoded rows of one block of the data file.
class Quote_Cursor::Block {
public:
    /// `data` must outlive the block.
    explicit Block(const Data* data) : data_(data) {}
    Block(const Block& other) : data_(other.data_), number_(other.number_), quotes_(other.quotes_) {}
    Block& operator=(const Block&) = delete;

    /// False if the block cannot be read; throws if it cannot be decoded. The rows held so far survive both.
    bool loadQuoteBlock(unsigned block, unsigned rows);
    [[nodiscard]] const std::vector<Quote>& quotes() const { return quotes_; }

private:
    static constexpr unsigned kNone = ~0U;

    const Data* data_;
    unsigned number_ = kNone;
    std::vector<Quote> quotes_;
    // Room for the next block, kept to spare its allocation.
    std::vector<unsigned char> bytes_;
    std::vector<Quote> spare_;
};

}  // namespace Ombix
