/*
 * Builds the fixed list of benchmark queries: conditions that several queries share, or that a
 * loop fills, are made first and copied into the list.
 */
#include "workload.h"

#include "samples/quotes.h"

namespace Ombix::Bench {

std::vector<Query> theQueries() {
    const Condition busySymbol{Symbol, Condition::AnyOf, {Samples::symbolOfRank(10)}};
    // The loop below adds ranks 100 to 149, which makes the 50 symbols of the query's title.
    Condition fiftySymbols{Symbol, Condition::AnyOf, {}};
    for (unsigned rank = 100; rank < 150; ++rank) {
        fiftySymbols.values.push_back(Samples::symbolOfRank(rank));
    }
    const Condition middleDay{Day, Condition::AnyOf, {std::to_string(Samples::kDates[2])}};
    // Bids count in units of 1e-8 dollars, so $40 is 4000000000. Clock values read HHMMSS.
    return {
        {"one busy symbol", {busySymbol}},
        {"symbol and hour", {busySymbol, {Hour, Condition::AnyOf, {"11"}}}},
        {"symbol, date and a half-hour range",
         {busySymbol, middleDay, {Clock, Condition::Between, {"120000", "122959"}}}},
        {"or of 50 symbols", {fiftySymbols}},
        {"bid from $40 to $45", {{Bid, Condition::Between, {"4000000000", "4500000000"}}}},
        {"exchange (25%) and bid size (14%)",
         {{Exchange, Condition::AnyOf, {"T"}}, {BidSize, Condition::AnyOf, {"5"}}}},
        {"exchange (15%) and not mode (90%)", {{Exchange, Condition::AnyOf, {"P"}}, {Mode, Condition::IsNot, {"12"}}}},
    };
}

}  // namespace Ombix::Bench
