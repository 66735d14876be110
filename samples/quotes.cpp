/*
 * Makes quotes from a generator with its default seed and passes them one by one to a callback, by
 * date, then symbol, then time, which is the order that `QuoteWriter` packs best. `makeQuotes`
 * shares the rows out over stocks and days, and `quoteForOneDay` fills each share. `writeQuotes`
 * joins this to a `QuoteWriter`, and the remaining functions describe the files to the library.
 * One `Dice` serves the whole run, so a changed draw alters the quotes that come after it.
 */
#include "samples/quotes.h"

#include <algorithm>
#include <random>

namespace Ombix::Samples {

namespace {

constexpr unsigned kOpeningSecond = (9 * 60 + 30) * 60;
constexpr unsigned kClosingSecond = 16 * 60 * 60;
constexpr unsigned kLowestStartCents = 500;
constexpr unsigned kHighestStartCents = 12000;
constexpr unsigned kWidestSpreadCents = 5;

/// The standard fixes what its engines give, but not what its distributions make of it.
class Dice {
public:
    // Scales a 32-bit draw to 0 up to `limit` - 1 by taking the high half of the product: a draw
    // of 2^31 with a limit of 100 gives 50.
    unsigned below(unsigned limit) { return static_cast<unsigned>(std::uint64_t{engine_()} * limit >> 32); }

    template <class T, std::size_t N>
    T pick(const std::array<Share<T>, N>& shares) {
        // Walks along the shares, taking each one's percent off the roll. With shares of 60, 30
        // and 10, a roll of 75 passes the first, leaves 15 and stops at the second. The loop has
        // no test for the end, so the percents must add up to at least 100.
        auto share = shares.begin();
        for (unsigned roll = below(100); roll >= share->percent; ++share) {
            roll -= share->percent;
        }
        return share->value;
    }

private:
    std::mt19937 engine_;
};

struct Stock {
    std::string symbol;
    std::uint64_t activity;
    unsigned bidCents;
};

std::vector<Stock> listStocks(Dice& dice) {
    std::vector<Stock> stocks;
    for (unsigned rank = 0; rank < kSymbolCount; ++rank) {
        const unsigned start = kLowestStartCents + dice.below(kHighestStartCents - kLowestStartCents + 1);
        // Activity falls with rank: rank 0 gets 1000000, rank 10 gets 500000 and rank 90 gets
        // 100000.
        stocks.push_back({symbolOfRank(rank), 10000000 / (rank + 10), start});
    }
    // Sorted only after the draws, which go by rank. "A" comes first, so it opens each day on
    // which it has rows, and its groups can carry a new date within a block.
    std::sort(stocks.begin(), stocks.end(), [](const Stock& a, const Stock& b) { return a.symbol < b.symbol; });
    return stocks;
}

// The stock is changed in place, so its price goes on the next day from where it stopped. `take`
// gets the same object each time with new values, so a callback that keeps a quote must copy it.
void quoteForOneDay(Stock& stock, unsigned date, std::uint64_t rows, Dice& dice,
                    const std::function<void(const Quote&)>& take) {
    std::vector<unsigned> seconds(rows);
    for (unsigned& second : seconds) {
        second = kOpeningSecond + dice.below(kClosingSecond - kOpeningSecond);
    }
    std::sort(seconds.begin(), seconds.end());

    Quote quote;
    quote.symbol = stock.symbol;
    quote.date = date;
    for (const unsigned second : seconds) {
        // A step of -1, 0 or 1 cent. The 1 is subtracted last so that a bid of 1 cannot wrap below
        // 0, and `max` then keeps it at 1 cent or more.
        stock.bidCents = std::max(1U, stock.bidCents + dice.below(3) - 1);
        quote.exchange = dice.pick(kExchanges);
        // Back from seconds to HHMMSS: 34215 gives 90000 + 3000 + 15 = 93015.
        quote.time = second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
        quote.bid = stock.bidCents * kCent;
        quote.bidSize = dice.pick(kSizes);
        quote.offer = quote.bid + (1 + dice.below(kWidestSpreadCents)) * kCent;
        quote.offerSize = dice.pick(kSizes);
        quote.mode = dice.pick(kModes);
        quote.mmid = dice.pick(kMmids);
        take(quote);
    }
}

}  // namespace

std::string symbolOfRank(unsigned rank) {
    if (rank == 0) {
        return "A";
    }
    // A step that shares no factor with 26 gives each rank three letters of its own, scattered over the alphabet.
    unsigned letters = (rank + 1) * 7919;
    std::string symbol(rank % 3 == 2 ? 4 : 3, 'A');
    for (char& letter : symbol) {
        letter = static_cast<char>('A' + letters % 26);
        letters /= 26;
    }
    return symbol;
}

void makeQuotes(std::uint64_t rows, const std::function<void(const Quote&)>& take) {
    Dice dice;
    std::vector<Stock> stocks = listStocks(dice);
    std::uint64_t allActivity = 0;
    for (const Stock& stock : stocks) {
        allActivity += stock.activity * kDates.size();
    }
    // What one stock's share leaves over of a row is carried to the next, so that the shares add up exactly.
    std::uint64_t due = 0;
    for (const unsigned date : kDates) {
        for (Stock& stock : stocks) {
            // With 10 rows and a stock that has 1 of 4 parts of the activity, 10 / 4 gives 2 rows
            // and carries 2. An equal stock next has 12 due and gets 3. A share may also come to 0
            // rows.
            due += rows * stock.activity;
            quoteForOneDay(stock, date, due / allActivity, dice, take);
            due %= allActivity;
        }
    }
}

// Lists every value that the dice can pick, since `QuoteWriter` throws for a code that is not
// listed. The empty mmid is left out because the writer has its own mark for none.
QuoteCodes quoteCodes() {
    QuoteCodes codes;
    for (const auto& exchange : kExchanges) {
        codes.exchanges += exchange.value;
    }
    for (const auto& mode : kModes) {
        codes.modes.push_back(mode.value);
    }
    for (const auto& mmid : kMmids) {
        if (*mmid.value) {
            codes.mmids.emplace_back(mmid.value);
        }
    }
    return codes;
}

Configuration writeQuotes(std::uint64_t rows, const String& indexPath, const String& dataPath) {
    QuoteWriter writer(indexPath, dataPath, quoteCodes());
    makeQuotes(rows, [&](const Quote& quote) { writer.add(quote); });
    writer.finish();
    return quoteStore(indexPath, dataPath);
}

// Only names the two files, so it serves for any pair in this format, whoever wrote them.
Configuration quoteStore(const String& indexPath, const String& dataPath) {
    Configuration store(R"(<store type="NYSE"/>)");
    store.setValue("di", indexPath);
    store.setValue("dd", dataPath);
    return store;
}

// Month, Day of Month and Hour are not fields of `Quote`, so the table that the list is built from
// has to supply them.
Configuration quoteIndexList(const String& infoPath, const String& dataPath) {
    Configuration list(R"(
        <index_list>
            <index tag="Symbol" type="string" rle="T"/>
            <index tag="Date" type="date" rle="T"/>
            <index tag="Month" type="unsigned" rle="T"/>
            <index tag="Day of Month" type="unsigned" rle="T"/>
            <index tag="Exchange" type="string"/>
            <index tag="Time" type="time"/>
            <index tag="Hour" type="unsigned" rle="T"/>
            <index tag="Bid" type="unsigned"/>
            <index tag="Bid Size" type="unsigned"/>
            <index tag="Offer" type="unsigned"/>
            <index tag="Offer Size" type="unsigned"/>
            <index tag="Mode" type="unsigned"/>
            <index tag="MMID" type="string"/>
        </index_list>)");
    list.setValue("ii", infoPath);
    list.setValue("id", dataPath);
    return list;
}

}  // namespace Ombix::Samples
