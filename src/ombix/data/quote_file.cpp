/*
 * Reads the index file once, when the data object is made, and the data file block by block on
 * demand. The index yields the code tables and the first row of each block, so that a row number
 * leads to its block and to the number of rows to decode there. The decoder takes that number as
 * given and fills as many rows from two bit streams that advance side by side: one has the group
 * headers, the other the changes that further quotes consist of.
 */
#include "ombix/data/quote_file.h"

#include <algorithm>
#include <limits>
#include <span>

#include "ombix/util/checked_io.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

namespace {

using Quote = Quote_Cursor::Quote;

constexpr unsigned kMaxRowsInBlock = std::numeric_limits<std::uint16_t>::max();
/// What stands for the exchange of a group whose header has none.
constexpr unsigned kUnstatedExchange = 15;

/// Turns the bytes of one block into its quotes.
class BlockDecoder {
public:
    // The length counts its own two bytes. As a 16-bit number it is at most 65,535, so the size of
    // the second stream, the rest of the block, cannot wrap.
    BlockDecoder(unsigned char* bytes, unsigned block, bool groupsHaveExchange)
        : BlockDecoder(bytes, loadAs<std::uint16_t>(bytes), block, groupsHaveExchange) {}

    void decode(std::span<Quote> quotes) {
        check(headers_.seek(QuoteBits::kLength), "quote block without group headers");
        readDate();
        while (!quotes.empty()) {
            const unsigned further = readGroupHeader();
            headers_.checkNoOverrun();
            // The comparison is strict because the group's first quote takes a place too.
            check(further < quotes.size(), "quote group longer than its block");
            quotes[0] = quote_;
            for (unsigned i = 1; i <= further; ++i) {
                readFurtherQuote(quotes[i - 1], quotes[i]);
            }
            changes_.checkNoOverrun();
            quotes = quotes.subspan(1 + further);
        }
    }

private:
    BlockDecoder(unsigned char* bytes, unsigned headerBytes, unsigned block, bool groupsHaveExchange)
        : headers_(bytes, headerBytes),
          changes_(bytes + headerBytes, kQuoteBlockBytes - headerBytes),
          block_(block),
          groupsHaveExchange_(groupsHaveExchange) {}

    void check(bool holds, const char* fault) const {
        if (!holds) {
            throw Corrupt_Error(fault, std::int64_t{block_} * kQuoteBlockBytes);
        }
    }

    void readDate() { quote_.date = kQuoteDateBase + headers_.getBits<unsigned>(QuoteBits::kDate); }

    void readSymbol() {
        const auto last = headers_.getVar<unsigned>();
        check(last < kMaxSymbolLetters, "symbol too long in quote block");
        // The stored number is the length less one, so no symbol is empty. Letters past the new
        // length stay from the symbol before: F after IBM leaves FBM with length 1.
        quote_.symbolLength = last + 1;
        for (unsigned i = 0; i <= last; ++i) {
            quote_.symbol[i] = 'A' + headers_.getBits<unsigned>(QuoteBits::kLetter);
        }
    }

    static void readSizesAndCodes(MemBitStream& stream, Quote& quote) {
        quote.bidSize = stream.getVar<unsigned>();
        quote.offerSize = stream.getVar<unsigned>();
        // One read takes both codes, with the mode in the low 3 bits: 21 is mode 5 and MMID number
        // 2.
        const auto codes = stream.getBits<unsigned>(QuoteBits::kMode + QuoteBits::kMmid);
        quote.mode = codes & lowMask(QuoteBits::kMode);
        quote.mmid = codes >> QuoteBits::kMode;
    }

    /// Returns the number of further quotes.
    unsigned readGroupHeader() {
        readSymbol();
        // Symbols start over with A on a new day.
        if (block_ != 0 && quote_.symbolLength == 1 && quote_.symbol[0] == 'A') {
            // The bits of this date are there for such a group alone, so reading them in any other
            // case would shift all later fields. The date also holds for the groups that follow.
            readDate();
        }
        quote_.exchange = groupsHaveExchange_ ? headers_.getBits<unsigned>(QuoteBits::kExchange) : kUnstatedExchange;
        quote_.time = headers_.getBits<unsigned>(QuoteBits::kTime);
        readSizesAndCodes(headers_, quote_);
        priceCode_ = headers_.getBits<unsigned>(QuoteBits::kPriceCode);
        quote_.bid = scalePrice(headers_.getVar<unsigned>(), priceCode_);
        // The offer is stored as its distance above the bid. With price code 7, the ticks 2,550
        // and 2 give 25.50 and 25.52.
        quote_.offer = quote_.bid + scalePrice(headers_.getVar<unsigned>(), priceCode_);
        return headers_.getVar<unsigned>();
    }

    std::uint64_t readPriceChange() {
        // Whether a price moved, and which way, is a toss-up: a branch on either would be mispredicted half the time.
        const auto ticks = changes_.getVar<unsigned>();
        // A change of 0 ticks has no direction bit, so the read is then 0 bits wide.
        const std::uint64_t down = changes_.getBits<unsigned>(ticks != 0);
        // For a fall the factor is -1 in unsigned arithmetic, and adding the product wraps round
        // to a subtraction: 3 ticks down at code 7 take 3,000,000 off the price.
        return scalePrice(ticks, priceCode_) * (1 - 2 * down);
    }

    void readFurtherQuote(const Quote& previous, Quote& quote) {
        // Symbol and date come from the group's first quote, but time and prices build on the
        // quote just before, so the order of decoding matters. For example, 5 seconds after 93059
        // is 93104.
        quote = quote_;
        quote.exchange = changes_.getBits<unsigned>(QuoteBits::kExchange);
        quote.time = addSecondsToTime(previous.time, changes_.getVar<unsigned>());
        quote.bid = previous.bid + readPriceChange();
        quote.offer = previous.offer + readPriceChange();
        readSizesAndCodes(changes_, quote);
    }

    MemBitStream headers_;
    MemBitStream changes_;
    unsigned block_;
    bool groupsHaveExchange_;
    Quote quote_{};  ///< the first of the current group
    unsigned priceCode_ = 0;
};

}  // namespace

void Quote_Cursor::extract_times(std::vector<Quote>::iterator quote) {
    quote->month = quote->date % 10000 / 100;
    quote->day = quote->date % 100;
    quote->hour = quote->time / 10000;
}

Quote_Cursor::Data::Data(Configuration* config) {
    const Configuration store = config->findTag("store");
    if (!store) {
        throw TableCursor::cantOpen("Quote Cursor", *config, XML_No_Value("store", config->toString()));
    }
    File index;
    openOrThrow(index, store.getValue("di"), File::RandomRead);
    openOrThrow(dataFile_, store.getValue("dd"), File::RandomRead);

    checkSound(index.read(header_), &index);
    // Flags push the low half of the row count into the high half of the first word.
    const bool hasFlags = loadAs<std::int64_t>(header_.data()) > std::numeric_limits<std::uint32_t>::max();
    // Flags of 1 before 1,000 rows make the first word 1,000 * 2^32 + 1. The code tables then
    // begin at byte 12 instead of 8.
    flags_ = hasFlags ? loadAs<std::uint32_t>(header_.data()) : 0;
    const unsigned rowCountAt = hasFlags ? sizeof flags_ : 0;
    readCodeTables(&index, rowCountAt + sizeof(std::uint64_t));
    readBlockTable(&index, loadAs<std::uint64_t>(&header_[rowCountAt]));
}

void Quote_Cursor::Data::readCodeTables(File* index, unsigned position) {
    const auto readTable = [&](std::span<Ref<unsigned char>> codes, unsigned width) {
        checkSound(position < header_.size(), index);
        const unsigned count = header_[position++];
        checkSound(count * width <= kQuoteHeaderBytes - position, index);
        for (unsigned i = 0; i < count; ++i, position += width) {
            // Codes beyond those that a quote can number are not kept, but still move `position`
            // on towards the next table.
            if (i < codes.size()) {
                codes[i] = {&header_[position], width};
            }
        }
    };
    readTable(exchanges_, 1);
    readTable(modes_, 1);
    readTable(std::span(mmids_).subspan(1), kMmidBytes);  // number 0 is "none"
    for (Ref<unsigned char>& mmid : mmids_) {
        mmid.length = static_cast<unsigned>(std::find(mmid.begin(), mmid.end(), 0) - mmid.begin());
    }
}

void Quote_Cursor::Data::readBlockTable(File* index, std::uint64_t rows) {
    const std::uint64_t blocks = (lengthOrThrow(index) - kQuoteHeaderBytes) / sizeof(std::uint16_t);
    // This also keeps every block number below the one that `Block` uses for no block.
    checkSound(blocks < std::numeric_limits<unsigned>::max(), index);
    // Data that the table does not list means that the table is cut short.
    checkSound(lengthOrThrow(&dataFile_) / kQuoteBlockBytes <= blocks, index);
    firstRows_.push_back(0);
    // The last entry is not read: entries 100, 80 and 90 with 250 rows give the starts 0, 100 and
    // 180, so the last block has 70 rows.
    while (firstRows_.size() < blocks) {
        firstRows_.push_back(firstRows_.back() + readOrThrow<std::uint16_t>(index));
    }
    // The last block has the rows that are left, whatever its own entry says.
    checkSound(firstRows_.back() <= rows && rows - firstRows_.back() <= (blocks ? kMaxRowsInBlock : 0), index);
    firstRows_.push_back(rows);
}

unsigned Quote_Cursor::Data::blockOf(std::uint64_t row) const {
    // The block sought is the one before the first start beyond `row`. With the starts 0, 100, 100
    // and 180, row 100 is in block 2, as block 1 has no rows.
    return static_cast<unsigned>(std::upper_bound(firstRows_.begin(), firstRows_.end(), row) - firstRows_.begin() - 1);
}

bool Quote_Cursor::Block::loadQuoteBlock(unsigned block, unsigned rows) {
    if (block == number_) {
        return true;
    }
    bytes_.resize(kQuoteBlockBytes);
    if (!data_->dataFile()->readAt(std::uint64_t{block} * kQuoteBlockBytes, bytes_.data(), kQuoteBlockBytes)) {
        return false;
    }
    spare_.resize(rows);
    BlockDecoder(bytes_.data(), block, data_->groupsHaveExchange()).decode(spare_);
    for (auto quote = spare_.begin(); quote != spare_.end(); ++quote) {
        extract_times(quote);
    }
    // The old rows move to `spare_`, where the next load overwrites them, so a pointer to a row
    // must be renewed after a successful load.
    quotes_.swap(spare_);
    number_ = block;
    return true;
}

}  // namespace Ombix
