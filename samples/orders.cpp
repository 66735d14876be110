/*
 * Generates orders and writes them as the records of a store. `writeOrders` names three files
 * after the stem, then has one `OrderWriter` emit the records in number order and close the sink.
 * The contents come from a generator with its default seed, so the order of the draws is part of
 * the output: a draw that is added, dropped or moved changes the data from there on.
 */
#include "samples/orders.h"

#include <array>
#include <random>

#include "ombix/data/store/std_sink.h"
#include "samples/quotes.h"

namespace Ombix::Samples {

namespace {

constexpr std::array kDesks{"EQUITY", "FX", "RATES"};
constexpr unsigned kFirstId = 70000;
constexpr unsigned kOrdersPerBatch = 100;
constexpr unsigned kSymbols = 50;
constexpr unsigned kMaxLegs = 3;
constexpr int kMaxChange = 999;
constexpr unsigned kOrdersPerNote = 8;

// The result points into `text`, so a temporary string will do only within the call that takes the
// content.
Ref<unsigned char> contentOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size())};
}

class OrderWriter {
public:
    explicit OrderWriter(const Configuration& store) : sink_(store) {}

    // Starts at a record's root, goes down to its fields, and ends by moving to the next root,
    // where the next call begins.
    void write(unsigned number) {
        sink_.startChild(id_, contentOf(std::to_string(kFirstId + number)));
        sink_.nextSibling(desk_, contentOf(kDesks[below(kDesks.size())]));
        sink_.nextSibling(batch_, contentOf(std::to_string(number / kOrdersPerBatch)));
        for (unsigned legs = below(kMaxLegs + 1); legs > 0; --legs) {
            sink_.nextSibling(leg_, {});
            sink_.startChild(symbol_, contentOf(symbolOfRank(below(kSymbols))));
            // The cast comes before the subtraction, since 5 - 999 in unsigned arithmetic would
            // give 4294966302 instead of -994.
            sink_.nextSibling(change_, contentOf(std::to_string(static_cast<int>(below(2 * kMaxChange)) - kMaxChange)));
            sink_.endElement({});
        }
        if (below(kOrdersPerNote) == 0) {
            sink_.nextSibling(note_, contentOf("call back about " + std::to_string(number)));
        }
        sink_.endElement({});
        sink_.nextSibling(basicElement(), {});
    }

    void close() { sink_.close(); }

private:
    unsigned below(unsigned limit) { return static_cast<unsigned>(engine_() % limit); }

    stdSink sink_;
    std::mt19937 engine_;
    // The numbers count places among siblings, so `symbol_` and `change_` start from 0 again
    // inside a leg.
    elementWithID id_{0, R"(<field tag="id" type="unsigned"/>)"};
    elementWithID desk_{1, R"(<field tag="desk" type="string"/>)"};
    elementWithID batch_{2, R"(<field tag="batch" type="unsigned"/>)"};
    elementWithID leg_{3, R"(<group tag="leg"/>)"};
    elementWithID symbol_{0, R"(<field tag="symbol" type="string"/>)"};
    elementWithID change_{1, R"(<field tag="change" type="signed"/>)"};
    elementWithID note_{4, R"(<field tag="note" type="string"/>)"};
};

}  // namespace

Configuration writeOrders(unsigned records, const String& stem) {
    Configuration store("<store/>");
    for (const char* key : {"dt", "di", "dd"}) {
        store.setValue(key, String(QString(stem) + u'.' + key));
    }
    OrderWriter writer(store);
    for (unsigned number = 0; number < records; ++number) {
        writer.write(number);
    }
    writer.close();
    return store;
}

}  // namespace Ombix::Samples
