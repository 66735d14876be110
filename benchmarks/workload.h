#pragma once

// What all three engines are asked, and how they are timed.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Ombix::Bench {

enum Column : unsigned { Symbol, Day = 1, Exchange = 4, Clock, Hour, Bid, BidSize, Mode = 11, Mmid, kColumnCount };

[[nodiscard]] constexpr bool isText(unsigned column) {
    return column == Symbol || column == Exchange || column == Mmid;
}

/// A test of one column. Numbers are written in decimal.
struct Condition {
    /// `HalfOpen` leaves out the upper value, and is not put to CRoaring.
    enum Kind { AnyOf, Between, HalfOpen, IsNot };

    [[nodiscard]] bool isRange() const { return kind == Between || kind == HalfOpen; }

    Column column;
    Kind kind;
    std::vector<std::string> values;
};

/// The rows that meet all conditions.
struct Query {
    std::string name;
    std::vector<Condition> conditions;
};

[[nodiscard]] std::vector<Query> theQueries();

/// Enough of a sequence of numbers to tell whether two engines saw the same ones.
struct Digest {
    void add(std::uint64_t number) {
        ++count;
        sum += number;
    }
    bool operator==(const Digest&) const = default;

    std::uint64_t count = 0;
    std::uint64_t sum = 0;
};

template <class Work>
[[nodiscard]] double seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The median of at least `runs` runs; short work is repeated for a fifth of a second.
template <class Work>
[[nodiscard]] double medianSeconds(Work work, std::size_t runs = 5) {
    std::vector<double> times;
    for (double total = 0; times.size() < runs || total < 0.2;) {
        total += times.emplace_back(seconds(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace Ombix::Bench
