/*
 * Packs quotes into blocks of a fixed size, and writes an index file with the code lists and the
 * row count of each block. Within a block, quotes that share a symbol, a date and a tick form a
 * group: its first quote goes in full to `headers_`, the further ones as differences to
 * `changes_`. The two streams grow side by side and are joined when the block ends. Call `add` for
 * each quote and then `finish` once, since the index file needs the final totals.
 */
#include "samples/quote_writer.h"

#include <algorithm>
#include <stdexcept>

#include "ombix/data/quote_file.h"
#include "ombix/util/checked_io.h"

namespace Ombix::Samples {

namespace {

/// More than the end of one group and the whole header of the next can take.
constexpr unsigned kRoomForQuote = 80;
constexpr std::uint32_t kGroupsHaveExchange = 1;

void require(bool holds, const char* fault) {
    if (!holds) {
        throw std::invalid_argument(fault);
    }
}

template <class Codes, class Code>
unsigned placeOf(const Codes& codes, const Code& code) {
    const auto found = std::find(codes.begin(), codes.end(), code);
    require(found != codes.end(), "a quote has a code that is not listed");
    return static_cast<unsigned>(found - codes.begin());
}

bool isInTicks(const Quote& quote, std::uint64_t tick) {
    return quote.bid % tick == 0 && quote.offer % tick == 0;
}

/// The finest tick that will do, since it is the likeliest to do for the next quotes too.
unsigned priceCodeOf(const Quote& quote) {
    // The last two entries of the scale are 64ths and then cents. A price of 0.25 fits both and is
    // stored as 25 cents, while 1/64 leaves a remainder in cents and falls back to 64ths.
    const unsigned cents = priceScale.size() - 1;
    const unsigned code = isInTicks(quote, priceScale[cents]) ? cents : cents - 1;
    require(isInTicks(quote, priceScale[code]), "a price is in neither cents nor 64ths");
    return code;
}

// Turns HHMMSS into seconds since midnight: 93015 gives 9 * 3600 + 30 * 60 + 15 = 34215.
unsigned secondsOf(unsigned time) {
    return time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
}

}  // namespace

QuoteWriter::QuoteWriter(const String& indexPath, const String& dataPath, QuoteCodes codes) : codes_(std::move(codes)) {
    // Exchanges and modes are stored as places from 0, so they may fill their bits. An mmid is
    // stored as its place plus 1, with 0 for none, which leaves room for one fewer.
    require(codes_.exchanges.size() <= 1U << QuoteBits::kExchange && codes_.modes.size() <= 1U << QuoteBits::kMode &&
                codes_.mmids.size() < 1U << QuoteBits::kMmid,
            "too many codes");
    openOrThrow(indexFile_, indexPath, File::SequentialWriteNew);
    openOrThrow(dataFile_, dataPath, File::SequentialWriteNew);
}

void QuoteWriter::add(const Quote& quote) {
    require(!quote.symbol.empty() && quote.symbol.size() <= kMaxSymbolLetters, "a symbol has 1 to 15 letters");
    // The subtraction is unsigned, so a date before the base wraps to a huge number and fails the
    // same check.
    require(quote.date - kQuoteDateBase <= lowMask(QuoteBits::kDate), "a date lies outside the years 2000 to 2006");
    require(quote.bid <= quote.offer, "an offer lies below its bid");
    // `previous_` belongs to the current block only while that block has rows, so the row test
    // comes first. `endBlock` sets the rows to 0, which leads into the branch that begins a block.
    if (rowsInBlock_ > 0 && !fitsInBlock(quote)) {
        endBlock();
    }
    if (rowsInBlock_ == 0) {
        beginBlock(quote);
        beginGroup(quote);
    } else if (continuesGroup(quote)) {
        addFurtherQuote(quote);
    } else {
        // The old group's header still lacks its last field, the number of further quotes, which
        // is known only now.
        headers_.addVar(furtherQuotes_);
        beginGroup(quote);
    }
    // Set after the quote is written, because the differences and the group test are taken against
    // the quote before.
    previous_ = quote;
    ++rowsInBlock_;
    ++rows_;
}

void QuoteWriter::finish() {
    if (rowsInBlock_ > 0) {
        endBlock();
    }
    checkWritten(dataFile_.close(), &dataFile_);
    writeIndexFile();
}

// Time may not run backwards within a group, because the step is stored as an unsigned number of
// seconds. A quote that the group's tick does not divide also needs a new group.
bool QuoteWriter::continuesGroup(const Quote& quote) const {
    return quote.symbol == previous_.symbol && quote.date == previous_.date && quote.time >= previous_.time &&
           isInTicks(quote, tick_);
}

// A block states its date once, at the start, so a new date needs a new block unless the quote's
// own group header carries it.
bool QuoteWriter::fitsInBlock(const Quote& quote) const {
    return headers_.getBytePos() + changes_.getBytePos() + kRoomForQuote <= kQuoteBlockBytes &&
           (quote.date == previous_.date || carriesDate(quote));
}

// `blockRows_` gets its first entry when the first block ends, so this holds from the second block
// on, and only for the symbol "A". It is asked both before and after `endBlock`, and each time
// answers for the block then being filled.
bool QuoteWriter::carriesDate(const Quote& quote) const {
    return !blockRows_.empty() && quote.symbol == "A";
}

void QuoteWriter::beginBlock(const Quote& quote) {
    headers_.clear();
    changes_.clear();
    headers_.addBits(QuoteBits::kLength, 0U);  // known when the block ends
    headers_.addBits(QuoteBits::kDate, quote.date - kQuoteDateBase);
}

void QuoteWriter::endBlock() {
    headers_.addVar(furtherQuotes_);
    // Taken before `seek`, which moves the position back to overwrite the length that `beginBlock`
    // left as 0.
    const unsigned headerBytes = headers_.getBytePos();
    headers_.seek(0);
    headers_.addBits(QuoteBits::kLength, headerBytes);

    // The vector starts out as zeros, so whatever the two streams do not fill is zero in the file.
    std::vector<unsigned char> block(kQuoteBlockBytes);
    std::copy_n(headers_.getBuf(), headerBytes, block.data());
    std::copy_n(changes_.getBuf(), changes_.getBytePos(), block.data() + headerBytes);
    writeOrThrow(&dataFile_, block.data(), kQuoteBlockBytes);
    blockRows_.push_back(rowsInBlock_);
    rowsInBlock_ = 0;
}

/// Writes the header up to its last field, the number of further quotes.
void QuoteWriter::beginGroup(const Quote& quote) {
    // Stored less 1, since a symbol is never empty: lengths 1 to 15 become 0 to 14.
    headers_.addVar(static_cast<unsigned>(quote.symbol.size() - 1));
    for (const char letter : quote.symbol) {
        headers_.addBits(QuoteBits::kLetter, static_cast<unsigned>(letter - 'A'));
    }
    if (carriesDate(quote)) {
        headers_.addBits(QuoteBits::kDate, quote.date - kQuoteDateBase);
    }
    headers_.addBits(QuoteBits::kExchange, placeOf(codes_.exchanges, quote.exchange));
    headers_.addBits(QuoteBits::kTime, quote.time);
    addSizesAndCodes(headers_, quote);
    const unsigned priceCode = priceCodeOf(quote);
    tick_ = priceScale[priceCode];
    headers_.addBits(QuoteBits::kPriceCode, priceCode);
    headers_.addVar(quote.bid / tick_);
    // The offer is stored as its distance from the bid: 12.34 and 12.37 in cents give 1234 and 3.
    // `add` has checked that it is not below the bid.
    headers_.addVar((quote.offer - quote.bid) / tick_);
    furtherQuotes_ = 0;
}

void QuoteWriter::addFurtherQuote(const Quote& quote) {
    changes_.addBits(QuoteBits::kExchange, placeOf(codes_.exchanges, quote.exchange));
    // Seconds, not HHMMSS, so that 93059 to 93101 is a step of 2 rather than 42.
    changes_.addVar(secondsOf(quote.time) - secondsOf(previous_.time));
    // The cast turns a wrapped unsigned difference back into a negative one: a bid that falls from
    // 1234 to 1233 ticks is stored as -1.
    changes_.addVar(static_cast<std::int64_t>(quote.bid / tick_ - previous_.bid / tick_));
    changes_.addVar(static_cast<std::int64_t>(quote.offer / tick_ - previous_.offer / tick_));
    addSizesAndCodes(changes_, quote);
    ++furtherQuotes_;
}

void QuoteWriter::addSizesAndCodes(MemBitStream& stream, const Quote& quote) const {
    stream.addVar(quote.bidSize);
    stream.addVar(quote.offerSize);
    stream.addBits(QuoteBits::kMode, placeOf(codes_.modes, quote.mode));
    stream.addBits(QuoteBits::kMmid, quote.mmid.empty() ? 0 : placeOf(codes_.mmids, quote.mmid) + 1);
}

void QuoteWriter::writeIndexFile() {
    const auto put = [this](const auto& value) { checkWritten(indexFile_.write(value), &indexFile_); };
    const auto putAll = [this](const auto& values) {
        // `sizeof` does not evaluate `values[0]`, so an empty list is fine and gives 0 bytes.
        writeOrThrow(&indexFile_, values.data(), static_cast<unsigned>(values.size() * sizeof values[0]));
    };
    // Flags before a row count of 0 would be read as the row count.
    if (rows_ > 0) {
        put(kGroupsHaveExchange);
    }
    put(rows_);
    put(static_cast<std::uint8_t>(codes_.exchanges.size()));
    putAll(codes_.exchanges);
    put(static_cast<std::uint8_t>(codes_.modes.size()));
    putAll(codes_.modes);
    put(static_cast<std::uint8_t>(codes_.mmids.size()));
    // A copy of each mmid, since it is padded with zeros to its fixed width.
    for (std::string mmid : codes_.mmids) {
        mmid.resize(kMmidBytes);
        putAll(mmid);
    }
    // Fills the header up to its fixed size, so the row counts of the blocks start at the same
    // offset whatever the code lists take.
    putAll(std::string(kQuoteHeaderBytes - indexFile_.getPos(), '\0'));
    putAll(blockRows_);
    checkWritten(indexFile_.close(), &indexFile_);
}

}  // namespace Ombix::Samples
