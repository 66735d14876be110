/*
 * Presents decoded quotes as a read-only table with a fixed set of columns. A move finds the row
 * in the loaded block or has another block decoded, then points `quote_` at it and sets the date
 * and time objects, and the cell getters work from these. Numbers come from one function that
 * answers nothing for text columns, which is how the text getter and the visitor tell the two
 * kinds apart. Copies share the files and code tables, but each has its own block and position.
 */
#include "ombix/data/quote_table.h"

#include <algorithm>
#include <optional>

#include "ombix/data/quote_file.h"

namespace Ombix {

namespace {

// The order is that of the column numbers and of the entries in `quoteFields`, so a new column
// needs its place in both.
enum Column : unsigned {
    kSymbol,
    kDate,
    kMonth,
    kDay,
    kExchange,
    kTime,
    kHour,
    kBid,
    kBidSize,
    kOffer,
    kOfferSize,
    kMode,
    kMmid,
    kColumnCount
};

struct QuoteField {
    const char* name;
    const char* type;
};

// The names and types are pasted into XML unescaped, so they must not contain quotes or markup.
constexpr std::array<QuoteField, kColumnCount> quoteFields{{
    {"Symbol", "text"},
    {"Date", "date"},
    {"Month", "unsigned"},
    {"Day of Month", "unsigned"},
    {"Exchange", "text"},
    {"Time", "time"},
    {"Hour", "unsigned"},
    {"Bid", "unsigned"},
    {"Bid Size", "unsigned"},
    {"Offer", "unsigned"},
    {"Offer Size", "unsigned"},
    {"Mode", "unsigned"},
    {"MMID", "text"},
}};

constexpr const char* kTableName = "Quotes";
constexpr unsigned kPriceBytes = 6;

std::optional<std::uint64_t> numberIn(const Quote_Cursor::Quote& quote, unsigned column,
                                      const Quote_Cursor::Data& data) {
    switch (column) {
        case kDate:
            return quote.date;
        case kMonth:
            return quote.month;
        case kDay:
            return quote.day;
        case kTime:
            return quote.time;
        case kHour:
            return quote.hour;
        case kBid:
            return quote.bid;
        case kBidSize:
            return quote.bidSize;
        case kOffer:
            return quote.offer;
        case kOfferSize:
            return quote.offerSize;
        case kMode:
            // The cell shows the code byte that the index file lists, not the place in the table
            // that the quote stores.
            if (const unsigned char* code = data.modeOf(quote).data) {
                return *code;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

// `data_` must be made before `block_`, which keeps a bare pointer to it.
Quote_Cursor::Quote_Cursor(Configuration* config)
    : data_(new Data(config)), block_(std::make_unique<Block>(data_.constData())) {
    // This comes after the files are open, so a failure to open them leaves the name in `config`
    // unchanged.
    config->setValue("name", kTableName);
}

Quote_Cursor::Quote_Cursor(const Quote_Cursor& other)
    : Impl(other),
      data_(other.data_),
      block_(std::make_unique<Block>(*other.block_)),
      blockStart_(other.blockStart_),
      date_(other.date_),
      time_(other.time_) {
    // The pointer has to lead into this cursor's own copy of the rows, since the other cursor may
    // load a new block or be destroyed. The place in the block carries over: its fourth row stays
    // index 3.
    if (other.quote_) {
        quote_ = &block_->quotes()[other.quote_ - other.block_->quotes().data()];
    }
}

// Defined here because `Block` and `Data` are incomplete types in the header.
Quote_Cursor::~Quote_Cursor() = default;

SharedImpl* Quote_Cursor::clone() const {
    return new Quote_Cursor(*this);
}

bool Quote_Cursor::operator!() const {
    return !*data_;
}

String Quote_Cursor::getName() const {
    return kTableName;
}

const Configuration Quote_Cursor::getColumnConfig(unsigned column) const {
    if (column >= kColumnCount) {
        return {};
    }
    const QuoteField& field = quoteFields[column];
    return {String(QString::asprintf(R"(<field name="%s" type="%s"/>)", field.name, field.type))};
}

std::uint64_t Quote_Cursor::getRowCount() const {
    return data_->rowCount();
}

unsigned Quote_Cursor::getColumnCount() const {
    return kColumnCount;
}

bool Quote_Cursor::loadBlockOf(std::uint64_t row) {
    // `blockOf` relies on this check, as it needs a row below the row count.
    if (row >= data_->rowCount()) {
        return false;
    }
    const unsigned block = data_->blockOf(row);
    if (!block_->loadQuoteBlock(block, data_->rowsIn(block))) {
        return false;
    }
    // Set after the load has succeeded, so that the start and the rows in `block_` belong together
    // even when a load fails.
    blockStart_ = data_->firstRowOf(block);
    return true;
}

bool Quote_Cursor::moveToRow(std::uint64_t row) {
    // For a row before the block the difference wraps to a large number.
    if (row - blockStart_ >= block_->quotes().size() && !loadBlockOf(row)) [[unlikely]] {
        return false;
    }
    // Nothing of the current position changes before this point, so a failed or throwing load
    // leaves the old row current.
    quote_ = &block_->quotes()[row - blockStart_];
    date_.set(quote_->date / 10000, quote_->month, quote_->day);
    time_.setHMS(quote_->time);
    return true;
}

String Quote_Cursor::getCellStr(unsigned column) const {
    bool isNumber = false;
    const std::int64_t number = Quote_Cursor::getCellInt(column, &isNumber);
    return isNumber ? String(QString::number(number)) : fromTerminatedLatin1(Quote_Cursor::getCellBytes(column));
}

std::int64_t Quote_Cursor::getCellInt(unsigned column, bool* ok) const {
    // Without a current row, or in a column without a number, the result is 0, which `ok` alone
    // tells from a stored 0.
    const std::optional<std::uint64_t> number = quote_ ? numberIn(*quote_, column, *data_) : std::nullopt;
    if (ok) {
        *ok = number.has_value();
    }
    return static_cast<std::int64_t>(number.value_or(0));
}

Ref<unsigned char> Quote_Cursor::getCellBytes(unsigned column) const {
    // Before the first move the column count stands in for the column and leads to the empty
    // default.
    switch (quote_ ? column : kColumnCount) {
        case kSymbol:
            return {quote_->symbol.data(), quote_->symbolLength};
        case kDate:
            return bytesOf(date_);
        case kMonth:
            return bytesOf(quote_->month);
        case kDay:
            return bytesOf(quote_->day);
        case kExchange:
            return data_->exchangeOf(*quote_);
        case kTime:
            return bytesOf(time_);
        case kHour:
            return bytesOf(quote_->hour);
        case kBid:
            return bytesOf(quote_->bid, kPriceBytes);
        case kBidSize:
            return bytesOf(quote_->bidSize);
        case kOffer:
            return bytesOf(quote_->offer, kPriceBytes);
        case kOfferSize:
            return bytesOf(quote_->offerSize);
        case kMode:
            return data_->modeOf(*quote_);
        case kMmid:
            return data_->mmidOf(*quote_);
        default:
            return {};
    }
}

bool Quote_Cursor::reportCell(std::uint64_t row, unsigned column, TableCursor::forEachCell* visitor) const {
    // Dates and times must be handled before `numberIn`, which would report them as plain numbers.
    if (column == kDate) {
        return visitor->cellDate(row, column, date_);
    }
    if (column == kTime) {
        return visitor->cellTime(row, column, time_);
    }
    if (const std::optional<std::uint64_t> number = numberIn(*quote_, column, *data_)) {
        return visitor->cellInt(row, column, static_cast<std::int64_t>(*number));
    }
    const Ref<unsigned char> letters = Quote_Cursor::getCellBytes(column);
    // The longest text is a symbol of 15 letters, so the array has room for the codes too. It is
    // local, so the text is valid just during the visitor's call.
    std::array<unsigned short, kMaxSymbolLetters> units{};
    std::copy(letters.begin(), letters.end(), units.begin());
    const Ref<unsigned short> text(units.data(), letters.length);
    // A cell without data counts as visited, so the walk goes on to the next column.
    return !letters.data || visitor->cellString(row, column, &text);
}

bool Quote_Cursor::forEach(std::uint64_t row, TableCursor::forEachCell* visitor) {
    if (row >= data_->rowCount()) {
        // The conversion comes before the subtraction, so an empty table gives -1 as its last row.
        throw Bounds_Error(static_cast<std::int64_t>(row), static_cast<std::int64_t>(data_->rowCount()) - 1);
    }
    // With the row number already checked, false can only mean that the block was not read.
    if (!Quote_Cursor::moveToRow(row)) {
        throw File_Cant_Read(data_->dataFile());
    }
    for (unsigned column = 0; column < kColumnCount; ++column) {
        if (!reportCell(row, column, visitor)) {
            return false;
        }
    }
    return true;
}

bool Quote_Cursor::addColumn(const Configuration& /*field*/) {
    return false;
}

bool Quote_Cursor::addRow() {
    return false;
}

bool Quote_Cursor::setCell(unsigned /*column*/, std::int64_t /*value*/) {
    return false;
}

bool Quote_Cursor::setCell(unsigned /*column*/, const String& /*text*/) {
    return false;
}

}  // namespace Ombix
