// Runs Ombix, SQLite and CRoaring side by side on made-up quotes and prints Markdown tables.
// Usage: ombix_bench [rows]. It fails if the engines disagree, and never because of a time.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "ombix/index/search.h"
#include "ombix_engine.h"
#include "roaring_engine.h"
#include "samples/orders.h"
#include "samples/quotes.h"
#include "sqlite_engine.h"

namespace Ombix::Bench {
namespace {

/// The library's progress lines go to standard output, so that is silenced and the tables go to its original.
std::FILE* report = nullptr;

QString duration(double time) {
    return time >= 0.9995 ? QString::number(time, 'g', 3) + " s" : QString::number(1000 * time, 'g', 3) + " ms";
}

QString megabytes(double bytes) {
    return QString::number(bytes / 1e6, 'f', 1) + " MB";
}

QString ratio(double value) {
    return QString::number(value, 'f', value < 10 ? 2 : 0) + "x";
}

void printRow(const QStringList& cells) {
    QString line = "| " + cells.front().leftJustified(52);
    for (const QString& cell : cells.mid(1)) {
        line += " | " + cell.rightJustified(11);
    }
    std::fprintf(report, "%s |\n", qPrintable(line));
    std::fflush(report);
}

void printHeader(const QStringList& cells) {
    std::fputs("\n", report);
    printRow(cells);
    printRow(QStringList(QString(52, '-')) + QStringList(cells.size() - 1, QString(10, '-') + ':'));
}

/// The ratios say how many times better Ombix does.
void printComparison(const QString& name, const QString& matches, QString (*format)(double), double ombix,
                     double sqlite, std::optional<double> roaring) {
    printRow({name, matches, format(ombix), format(sqlite), roaring ? format(*roaring) : "", ratio(sqlite / ombix),
              roaring ? ratio(*roaring / ombix) : ""});
}

void require(bool holds, std::string_view what) {
    if (!holds) {
        throw std::runtime_error("wrong outcome: " + std::string(what));
    }
}

/// The most memory that a process takes which does nothing but `work`.
template <class Work>
double peakMemory(Work work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = -1;
    rusage usage{};
    require(child > 0 && wait4(child, &status, 0, &usage) == child && status == 0, "the build in its own process");
    return 1024.0 * static_cast<double>(usage.ru_maxrss);
}

class Benchmark {
public:
    explicit Benchmark(std::uint64_t rows)
        : rows_(rows), store_(Samples::writeQuotes(rows, "quotes.di", "quotes.dd")) {}

    void run() {
        // First, while this process is still small.
        const double memory = peakMemory([&] { buildList(store_, listConfig_); });
        const double buildTime = medianSeconds([&] { buildList(store_, listConfig_); }, 3);
        compare(buildTime);

        printHeader({"Ombix alone", "measured"});
        printRow({"peak memory of a build", megabytes(memory)});
        printRow({"twice the data file plus 32 MB", megabytes(2 * dataBytes() + 32e6)});
        measureGrowth(buildTime);
        measureOtherRoads();
        measureRecordStore();
    }

private:
    static double dataBytes() { return static_cast<double>(std::filesystem::file_size("quotes.id")); }

    void compare(double buildTime) {
        TableCursor table(store_);
        const IndexList list(listConfig_, false);

        std::optional<RoaringEngine> roaring;
        const double roaringTime = seconds([&] { roaring.emplace(table); });
        SqliteEngine sqlite("quotes.db", table);
        const std::uint64_t tableBytes = sqlite.bytes();
        const double sqliteTime = seconds([&] { sqlite.createIndexes(); });
        const auto sqliteBytes = static_cast<double>(sqlite.bytes() - tableBytes);
        sqlite.analyze();

        printHeader(
            {QString::number(rows_) + " quotes", "matches", "Ombix", "SQLite", "CRoaring", "vs SQLite", "vs CRoaring"});
        printComparison("build 13 indexes", "", duration, buildTime, sqliteTime, roaringTime);
        printComparison("size of the indexes", "", megabytes, dataBytes(), sqliteBytes, roaring->bytes());

        const std::vector<Query> queries = theQueries();
        std::array<double, 3> means{1, 1, 1};
        for (const Query& query : queries) {
            const String xml = queryText(query, table);
            const std::string sql = SqliteEngine::queryText(query);
            std::array<Digest, 3> answers;
            const std::array times{medianSeconds([&] { answers[0] = visit(list.eval(xml, rows_)); }),
                                   medianSeconds([&] { answers[1] = sqlite.run(sql); }),
                                   medianSeconds([&] { answers[2] = roaring->run(query); })};
            require(answers[0] == answers[1] && answers[0] == answers[2], query.name);
            printComparison(query.name.c_str(), QString::number(answers[0].count), duration, times[0], times[1],
                            times[2]);
            for (std::size_t engine = 0; engine < means.size(); ++engine) {
                means[engine] *= std::pow(times[engine], 1.0 / static_cast<double>(queries.size()));
            }
        }
        printComparison("the seven queries, geometric mean", "", duration, means[0], means[1], means[2]);

        std::array<Digest, 2> cells;
        const double ownTime = medianSeconds([&] { cells[0] = readEveryCell(table); }, 3);
        const double theirTime = medianSeconds([&] { cells[1] = sqlite.readEveryCell(); }, 3);
        require(cells[0] == cells[1], "the cells");
        printComparison("read every cell", "", duration, ownTime, theirTime, std::nullopt);
    }

    void measureGrowth(double buildTime) {
        const Configuration tenth = Samples::writeQuotes(rows_ / 10, "tenth.di", "tenth.dd");
        const double tenthTime =
            medianSeconds([&] { buildList(tenth, Samples::quoteIndexList("tenth.ii", "tenth.id")); });
        printRow({"build time per row, against a tenth of the rows", ratio(buildTime / 10 / tenthTime)});

        const TableCursor table(store_);
        const IndexList list(listConfig_, false);
        for (const unsigned length : {500, 5000}) {
            // The same 500 symbols over and over, so that every link costs the same.
            Condition symbols{Symbol, Condition::AnyOf, {}};
            for (unsigned link = 0; link <= length; ++link) {
                symbols.values.push_back(Samples::symbolOfRank(1000 + link % 500));
            }
            const QDomDocument chain = parseXml(queryText({"", {symbols}}, table), kMaxQueryDepth);
            const double time = medianSeconds([&] { require(!!list.eval(chain, rows_), "the chain"); });
            printRow({QString("evaluate a parsed chain of %1 \"or\"").arg(length), duration(time)});
        }
    }

    void measureOtherRoads() {
        TableCursor table(store_);
        const String query = queryText(theQueries().front(), table);
        printRow({"open the list and answer a first query", duration(medianSeconds([&] {
                      const IndexList list(listConfig_, false);
                      require(visit(list.eval(query, rows_)).count > 0, "the first query");
                  }))});

        IndexList list(listConfig_, false);
        printRow({"search for 100 rows", duration(medianSeconds([&] {
                      TableCursor fresh(store_);
                      Ombix_Result result = searchListTable(list, fresh, query, 0, 100);
                      Ombix_Result_Destroy(&result);
                  }))});

        const Configuration unique("<index_list ii='u.ii' id='u.id'><index type='string' unique='T'/></index_list>");
        printRow({"build a \"unique\" index of the symbols", duration(seconds([&] { buildList(store_, unique); }))});

        IndexList tenth(Samples::quoteIndexList("tenth.ii", "tenth.id"), false);
        const Configuration merged = Samples::quoteIndexList("merged.ii", "merged.id");
        printRow({"merge the list with that of a tenth", duration(seconds([&] {
                      require(IndexList::merge(merged, {&list, &tenth}), "the merge");
                  }))});
    }

    void measureRecordStore() const {
        const auto records = static_cast<unsigned>(rows_ / 5);
        Configuration store;
        const double writeTime = seconds([&] { store = Samples::writeOrders(records, "orders"); });
        printRow({QString("write a record store of %1 orders").arg(records), duration(writeTime)});

        std::ofstream("orders.xml") << QString(store.toString()).toStdString();
        TableCursor table(Configuration("<store dt='orders.xml'/>"));
        const auto timeToRead = [&](unsigned count, auto recordOf) {
            return duration(seconds([&] {
                for (unsigned n = 0; n < count; ++n) {
                    require(table.moveToRow(recordOf(n)), "a record");
                }
            }));
        };
        std::minstd_rand random;
        printRow({"read all of them in order", timeToRead(records, std::identity())});
        printRow({"read 1,000 of them at random", timeToRead(1000, [&](unsigned) { return random() % records; })});
    }

    std::uint64_t rows_;
    Configuration store_;
    Configuration listConfig_ = Samples::quoteIndexList("quotes.ii", "quotes.id");
};

}  // namespace
}  // namespace Ombix::Bench

int main(int argc, char** argv) try {
    using namespace Ombix::Bench;
    report = fdopen(dup(STDOUT_FILENO), "w");
    require(report && std::freopen("/dev/null", "w", stdout), "redirecting the output");

    const QTemporaryDir directory;
    std::filesystem::current_path(directory.path().toStdString());
    Benchmark(argc > 1 ? std::stoull(argv[1]) : 5'000'000).run();
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
