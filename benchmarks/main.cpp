// Runs Ombix, SQLite and CRoaring side by side on made-up quotes and prints Markdown tables.
// Usage: ombix_bench [rows]. It fails if the engines disagree, and never because of a time.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>

#include "ombix/data/xml.h"
#include "ombix/index/cull.h"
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

// Three significant digits would turn 999.6 ms into "1e+03 ms", so the switch to seconds comes at
// 0.9995, where the figure already rounds to "1 s".
QString duration(double time) {
    return time >= 0.9995 ? QString::number(time, 'g', 3) + " s" : QString::number(1000 * time, 'g', 3) + " ms";
}

QString nanoseconds(double time) {
    return QString::number(1e9 * time, 'f', 1) + " ns";
}

QString megabytes(double bytes) {
    return QString::number(bytes / 1e6, 'f', 1) + " MB";
}

// The decimals shrink as the value grows, so that small ratios keep some digits: 0.0042 gives
// "0.0042x", 3.14159 gives "3.14x" and 37.6 gives "38x".
QString ratio(double value) {
    return QString::number(value, 'f', value < 0.01 ? 4 : value < 10 ? 2 : 0) + "x";
}

// Pads the first cell to 52 characters on the right and the others to 11 on the left, so the table
// also lines up as plain text. There must be at least one cell, since `front` is taken unchecked.
void printRow(const QStringList& cells) {
    QString line = "| " + cells.front().leftJustified(52);
    for (const QString& cell : cells.mid(1)) {
        line += " | " + cell.rightJustified(11);
    }
    std::fprintf(report, "%s |\n", qPrintable(line));
    // Each row is pushed out as soon as it is known, because later measurements can take long and
    // a failed check ends the run.
    std::fflush(report);
}

void printHeader(const QStringList& cells) {
    std::fputs("\n", report);
    printRow(cells);
    // The dashes fill the same widths as the cells, 52 and 10 plus the colon. The colon at the end
    // makes Markdown align those columns to the right.
    printRow(QStringList(QString(52, '-')) + QStringList(cells.size() - 1, QString(10, '-') + ':'));
}

/// The ratios say how many times better Ombix does.
void printComparison(const QString& name, const QString& matches, QString (*format)(double), double ombix,
                     double sqlite, std::optional<double> roaring) {
    printRow({name, matches, format(ombix), format(sqlite), roaring ? format(*roaring) : "", ratio(sqlite / ombix),
              roaring ? ratio(*roaring / ombix) : ""});
}

/// Two costs that should be close.
void printPair(const QString& name, QString (*format)(double), double measured, double yardstick) {
    printRow({name, format(measured), format(yardstick), ratio(measured / yardstick)});
}

// Stays active in release builds, unlike `assert`, and ends the whole run, since `main` catches
// the exception and returns 1.
void require(bool holds, std::string_view what) {
    if (!holds) {
        throw std::runtime_error("wrong outcome: " + std::string(what));
    }
}

/// The most memory that a process takes which does nothing but `work`.
template <class Work>
double peakMemory(Work work) {
    // The child starts with a copy of this process, so `work` can use the benchmark's members, but
    // what it changes in memory is lost to the parent. Files it writes remain.
    const pid_t child = fork();
    if (child == 0) {
        work();
        // Leaves at once, without running destructors or flushing inherited buffers. Without it
        // the child would return from here and go on with the benchmark as a second process.
        _exit(0);
    }
    int status = -1;
    rusage usage{};
    // `wait4` rather than `waitpid`, because it also hands back the resource use of this one
    // child. A child that was killed or left with another code than 0 has a non-zero status and
    // fails here.
    require(child > 0 && wait4(child, &status, 0, &usage) == child && status == 0, "the work in its own process");
    // Linux gives `ru_maxrss` in units of 1024 bytes.
    return 1024.0 * static_cast<double>(usage.ru_maxrss);
}

// Holds the configurations of the generated files and runs the measurements on them. The methods
// share files in the current directory, so several of them rely on an earlier one having written
// its files.
class Benchmark {
public:
    explicit Benchmark(std::uint64_t rows)
        : rows_(rows), store_(Samples::writeQuotes(rows, "quotes.di", "quotes.dd")) {}

    void run() {
        // First, while this process is still small.
        const double memory = peakMemory([&] { buildList(store_, listConfig_); });
        // These children open the index list from the disk, where the child above has left it. The
        // figures are kept until their row is printed near the end, as this process will have
        // grown by then.
        const std::array chainMemory{peakMemory([&] { static_cast<void>(timeRangeChain(true)); }),
                                     peakMemory([&] { static_cast<void>(timeRangeChain(false)); })};
        // Builds again in this process, for the time. The result also serves as the yardstick for
        // the growth and the larger table.
        const double buildTime = medianSeconds([&] { buildList(store_, listConfig_); }, 3);
        compare(buildTime);

        printHeader({"Ombix alone", "measured"});
        printRow({"peak memory of a build", megabytes(memory)});
        printRow({"twice the data file plus 32 MB", megabytes(2 * dataBytes() + 32e6)});
        // Leaves the quotes and the list of a tenth of the rows on the disk, which
        // `measureOtherRoads` merges, so it has to come first.
        measureGrowth(buildTime);
        measureOtherRoads();
        // Fills `orders_`, which `measureFirstFields` reads at the end.
        measureRecordStore();

        printHeader({"Costs that must not run away", "measured", "against", "ratio"});
        measureLargerTable(buildTime);
        printPair("5,000 \"or\" of ranges: right-nested, left-nested", duration, timeRangeChain(true),
                  timeRangeChain(false));
        printPair("the same, peak memory", megabytes, chainMemory[0], chainMemory[1]);
        measureUncountedList();
        measureFirstFields();
    }

private:
    // The size of the list's data file, so a build must have written it before this is called.
    static double dataBytes() { return static_cast<double>(std::filesystem::file_size("quotes.id")); }
    // One order for every five quotes: 5,000,000 rows give 1,000,000 orders.
    [[nodiscard]] unsigned orderCount() const { return static_cast<unsigned>(rows_ / 5); }

    // Loads the same table into the other two engines, then times each query in all three and
    // demands equal digests before a row is printed. The list must already be on the disk, because
    // it is opened here and not built.
    void compare(double buildTime) {
        TableCursor table(store_);
        const IndexList list(listConfig_, false);

        // The optional lets the engine be built inside the timed lambda and still outlive it. Its
        // time includes reading the table, as the build of the Ombix list does.
        std::optional<RoaringEngine> roaring;
        const double roaringTime = seconds([&] { roaring.emplace(table); });
        SqliteEngine sqlite("quotes.db", table);
        // Taken between loading the rows and creating the indexes, so that the difference of the
        // two sizes is that of the indexes alone.
        const std::uint64_t tableBytes = sqlite.bytes();
        const double sqliteTime = seconds([&] { sqlite.createIndexes(); });
        const auto sqliteBytes = static_cast<double>(sqlite.bytes() - tableBytes);
        // Comes after the indexes have been timed and measured, because ANALYZE stores statistics
        // in the database and would add to both figures.
        sqlite.analyze();

        printHeader(
            {QString::number(rows_) + " quotes", "matches", "Ombix", "SQLite", "CRoaring", "vs SQLite", "vs CRoaring"});
        printComparison("build 13 indexes", "", duration, buildTime, sqliteTime, roaringTime);
        printComparison("size of the indexes", "", megabytes, dataBytes(), sqliteBytes, roaring->bytes());

        const std::vector<Query> queries = theQueries();
        // Starts at 1 because the loop multiplies into it.
        std::array<double, 3> means{1, 1, 1};
        for (const Query& query : queries) {
            // Both query texts are made before the clock starts, whereas SQLite's statement is
            // prepared within the timed run.
            const String xml = queryText(query, table);
            const std::string sql = SqliteEngine::queryText(query);
            std::array<Digest, 3> answers;
            const std::array times{medianSeconds([&] { answers[0] = visit(list.eval(xml, rows_)); }),
                                   medianSeconds([&] { answers[1] = sqlite.run(sql); }),
                                   medianSeconds([&] { answers[2] = roaring->run(query); })};
            // Compares the answers of the last run of each engine. Equality with the first one is
            // enough to make all three equal.
            require(answers[0] == answers[1] && answers[0] == answers[2], query.name);
            printComparison(query.name.c_str(), QString::number(answers[0].count), duration, times[0], times[1],
                            times[2]);
            for (std::size_t engine = 0; engine < means.size(); ++engine) {
                // Multiplying the n-th roots gives the geometric mean without a large product in
                // between. Two queries of 1 ms and 4 ms would give 2 ms. Unlike a plain average,
                // it is not ruled by the slowest query.
                means[engine] *= std::pow(times[engine], 1.0 / static_cast<double>(queries.size()));
            }
        }
        printComparison("the seven queries, geometric mean", "", duration, means[0], means[1], means[2]);

        std::array<Digest, 2> cells;
        const double ownTime = medianSeconds([&] { cells[0] = readEveryCell(table); }, 3);
        const double theirTime = medianSeconds([&] { cells[1] = sqlite.readEveryCell(); }, 3);
        // Both sides add the length of a text and the value of a number, so the digests agree
        // without comparing the characters of the texts.
        require(cells[0] == cells[1], "the cells");
        printComparison("read every cell", "", duration, ownTime, theirTime, std::nullopt);
        compareWeakShapes(list, table, sqlite);
    }

    // Times query shapes against SQLite alone, so the CRoaring columns stay blank. The first two
    // ask for the same minute, once with its last second included and once with the next minute
    // excluded.
    void compareWeakShapes(const IndexList& list, TableCursor& table, SqliteEngine& sqlite) const {
        std::array<Digest, 2> answers;
        for (const Query& minute :
             {Query{"one minute, by ge and le", {{Clock, Condition::Between, {"120000", "120059"}}}},
              Query{"one minute, by ge and lt", {{Clock, Condition::HalfOpen, {"120000", "120100"}}}}}) {
            const String xml = queryText(minute, table);
            const double ownTime = medianSeconds([&] { answers[0] = visit(list.eval(xml, rows_)); });
            const double theirTime = medianSeconds([&] { answers[1] = sqlite.run(SqliteEngine::queryText(minute)); });
            require(answers[0] == answers[1], minute.name);
            printComparison(minute.name.c_str(), QString::number(answers[0].count), duration, ownTime, theirTime,
                            std::nullopt);
        }

        // The rows are in the order of date and symbol, so those of one second lie far apart.
        const Query second{"search for 100 rows of one second", {{Clock, Condition::AnyOf, {"120000"}}}};
        const String xml = queryText(second, table);
        // The star brings in the id as well, which `readEveryCell` expects in front of the cells.
        // The text ends with its WHERE clause, so the limit can simply be appended.
        const std::string sql = SqliteEngine::queryText(second, "*") + " LIMIT 100";
        std::uint64_t found = 0;
        const double ownTime = medianSeconds([&] {
            Ombix_Result result = searchListTable(list, table, xml, 0, 100);
            found = result.count;
            // The result is released within the timed lambda, so its release counts as part of the
            // search and repeated runs do not pile up memory.
            Ombix_Result_Destroy(&result);
        });
        const double theirTime = medianSeconds([&] { answers[1] = sqlite.readEveryCell(sql); });
        // SQLite's digest counts cells and `found` counts rows, hence the factor. The check covers
        // the number of rows and not which rows they are.
        require(found * kColumnCount == answers[1].count, second.name);
        printComparison(second.name.c_str(), QString::number(found), duration, ownTime, theirTime, std::nullopt);
    }

    void measureGrowth(double buildTime) {
        const Configuration tenth = Samples::writeQuotes(rows_ / 10, "tenth.di", "tenth.dd");
        const double tenthTime =
            medianSeconds([&] { buildList(tenth, Samples::quoteIndexList("tenth.ii", "tenth.id")); });
        // The two row counts differ by ten, so dividing by ten leaves the ratio of the times per
        // row: 20 s against 1.6 s gives 1.25x. A build whose time is linear in the rows comes out
        // near 1.
        printRow({"build time per row, against a tenth of the rows", ratio(buildTime / 10 / tenthTime)});

        const TableCursor table(store_);
        const IndexList list(listConfig_, false);
        // The second chain is ten times as long as the first, so evaluation in linear time should
        // show about ten times the duration.
        for (const unsigned length : {500, 5000}) {
            // The same 500 symbols over and over, so that every link costs the same.
            Condition symbols{Symbol, Condition::AnyOf, {}};
            // A chain of n "or" joins n + 1 operands, hence the `<=`: 500 links take 501 symbols,
            // with ranks from 1000 to 1499 and then 1000 again.
            for (unsigned link = 0; link <= length; ++link) {
                symbols.values.push_back(Samples::symbolOfRank(1000 + link % 500));
            }
            // Parsed outside the clock, so that only the evaluation is timed. The chain nests one
            // level for each link, which is why the depth limit is passed along.
            const QDomDocument chain = parseXml(queryText({"", {symbols}}, table), kMaxQueryDepth);
            const double time = medianSeconds([&] { require(!!list.eval(chain, rows_), "the chain"); });
            printRow({QString("evaluate a parsed chain of %1 \"or\"").arg(length), duration(time)});
        }
    }

    void measureOtherRoads() {
        TableCursor table(store_);
        const String query = queryText(theQueries().front(), table);
        printRow({"open the list and answer a first query", duration(medianSeconds([&] {
                      // Opened anew in every run, since opening is part of what this row measures.
                      const IndexList list(listConfig_, false);
                      require(visit(list.eval(query, rows_)).count > 0, "the first query");
                  }))});

        IndexList list(listConfig_, false);
        printRow({"search for 100 rows", duration(medianSeconds([&] {
                      // A new cursor for each run brings the opening of the table into the time,
                      // while the list stays open across the runs.
                      TableCursor fresh(store_);
                      Ombix_Result result = searchListTable(list, fresh, query, 0, 100);
                      Ombix_Result_Destroy(&result);
                  }))});

        const Configuration unique("<index_list ii='u.ii' id='u.id'><index type='string' unique='T'/></index_list>");
        printRow({"build a \"unique\" index of the symbols", duration(seconds([&] { buildList(store_, unique); }))});

        // Opens the list that `measureGrowth` has built. The merge goes to files of its own, so
        // both sources stay usable.
        IndexList tenth(Samples::quoteIndexList("tenth.ii", "tenth.id"), false);
        const Configuration merged = Samples::quoteIndexList("merged.ii", "merged.id");
        printRow({"merge the list with that of a tenth", duration(seconds([&] {
                      require(IndexList::merge(merged, {&list, &tenth}), "the merge");
                  }))});
    }

    void measureRecordStore() {
        const unsigned records = orderCount();
        const double writeTime = seconds([&] { orders_ = Samples::writeOrders(records, "orders"); });
        printRow({QString("write a record store of %1 orders").arg(records), duration(writeTime)});

        // The cursor below finds the store through this file. The stream is a temporary, so it is
        // flushed and closed at the end of the statement, before the file is opened for reading.
        std::ofstream("orders.xml") << QString(orders_.toString()).toStdString();
        TableCursor table(Configuration("<store dt='orders.xml'/>"));
        // `recordOf` maps the n-th step to a record number, so the same loop serves both orders of
        // reading. A record that cannot be reached stops the benchmark.
        const auto timeToRead = [&](unsigned count, auto recordOf) {
            return duration(seconds([&] {
                for (unsigned n = 0; n < count; ++n) {
                    require(table.moveToRow(recordOf(n)), "a record");
                }
            }));
        };
        // Seeded by default, so the same records are read in every run of the program.
        std::minstd_rand random;
        printRow({"read all of them in order", timeToRead(records, std::identity())});
        printRow({"read 1,000 of them at random", timeToRead(1000, [&](unsigned) { return random() % records; })});
    }

    // Repeats some measurements on twenty times the rows, such as 100,000,000 against 5,000,000.
    // Costs are divided by rows or matches where they should grow with them and left whole for a
    // window of fixed size.
    void measureLargerTable(double buildTime) const {
        const std::uint64_t rows = 20 * rows_;
        const Configuration store = Samples::writeQuotes(rows, "large.di", "large.dd");
        const Configuration large = Samples::quoteIndexList("large.ii", "large.id");
        const QString sizes = QString(": %1 rows, %2").arg(rows).arg(rows_);
        printPair("build, per row" + sizes, nanoseconds,
                  seconds([&] { buildList(store, large); }) / static_cast<double>(rows),
                  buildTime / static_cast<double>(rows_));

        // Divides by the number of matches, because the larger table has more of them. Opening the
        // list is left out of the time.
        const auto perReference = [](const Configuration& config) {
            const IndexList list(config, false);
            std::uint64_t count = 0;
            const double time =
                medianSeconds([&] { count = list.eval("<ge index='Time'><t>120000</t></ge>", 0).getCount(); }, 3);
            return time / static_cast<double>(count);
        };
        printPair("ge on Time, per match" + sizes, nanoseconds, perReference(large), perReference(listConfig_));

        // One exchange's rows from the start: a window's cost must not follow the length of the list.
        const auto timeWindow = [](const Configuration& list, const Configuration& table) {
            const IndexList opened(list, false);
            TableCursor rows(table);
            return medianSeconds([&] {
                // Asks for 100 rows after skipping the first 100. Getting fewer fails the check
                // below, so the exchange needs at least 200 quotes even in the smaller table.
                Ombix_Result result = searchListTable(opened, rows, "<term index='Exchange'>N</term>", 100, 100);
                require(result.count == 100, "a window of one exchange");
                Ombix_Result_Destroy(&result);
            });
        };
        printPair("100 rows of one exchange" + sizes, duration, timeWindow(large, store),
                  timeWindow(listConfig_, store_));

        // Derives the target from the list's own configuration: the element is renamed and the two
        // file names are replaced, so the copy has the same indexes but never overwrites its
        // source.
        const auto timeCopy = [](const Configuration& list, const char* name) {
            IndexList opened(list, false);
            QString copy = list.toString();
            copy.replace("index_list", "range");
            for (const char* file : {"ii", "id"}) {
                // Accepts either kind of quote around the old name. With "large-copy",
                // `ii='large.ii'` becomes `ii='large-copy.ii'`.
                copy.replace(QRegularExpression(QString(R"(\b%1=["'][^"']*["'])").arg(file)),
                             QString("%1='%2.%1'").arg(file, name));
            }
            const Configuration target{String(copy)};
            return medianSeconds([&] { require(opened.range(target), "a range"); }, 3);
        };
        printPair("copy the list by range" + sizes, duration, timeCopy(large, "large-copy"),
                  timeCopy(listConfig_, "copy"));
    }

    // Serves both for the time and, in a child process, for the peak memory. Parsing is outside
    // the clock but does count towards the memory. The list must have been built.
    [[nodiscard]] double timeRangeChain(bool nestsRight) const {
        const IndexList list(listConfig_, false);
        const QDomDocument chain = parseXml(rangeChainText(5000, nestsRight, TableCursor(store_)), kMaxQueryDepth);
        return medianSeconds([&] { require(!!list.eval(chain, rows_), "the chain of ranges"); }, 3);
    }

    /// A single term's list, first as it comes and then after `getCount`.
    void measureUncountedList() const {
        const IndexList list(listConfig_, false);
        const String query = "<term index='Exchange'>N</term>";
        const std::uint64_t count = list.eval(query, rows_).getCount();
        const auto compareWays = [&](const char* name, auto countMatches) {
            const auto timeWith = [&](bool isCounted) {
                return medianSeconds(
                    [&] {
                        // A new cursor for every run, so that a count made in one run cannot help
                        // the next.
                        RefListCursor matches = list.eval(query, rows_);
                        // In the uncounted case the condition stops before `getCount`, so the
                        // cursor is used just as `eval` returned it. In the counted case the time
                        // includes the counting.
                        require((!isCounted || matches.getCount() == count) && countMatches(matches) == count, name);
                    },
                    3);
            };
            printPair(QString(name) + ": uncounted, counted", duration, timeWith(false), timeWith(true));
        };

        // Every row number once, so the number of rows for which `hasRef` holds must equal the
        // count of matches.
        std::vector<std::uint64_t> rows(rows_);
        std::iota(rows.begin(), rows.end(), 0);
        const auto testEveryRow = [&](const RefListCursor& matches) -> std::uint64_t {
            return std::count_if(rows.begin(), rows.end(), [&](std::uint64_t row) { return matches.hasRef(row); });
        };
        compareWays("hasRef of each row in order", testEveryRow);
        // The lambda holds `rows` by reference, so the second call tests the shuffled order. The
        // default seed keeps that order the same from run to run.
        std::shuffle(rows.begin(), rows.end(), std::minstd_rand());
        compareWays("hasRef of each row at random", testEveryRow);
        compareWays("pages of 100, backwards", [&](RefListCursor& matches) {
            std::uint64_t visited = 0;
            // With 250 matches the pages start at 200, 100 and 0. With exactly 200 the first page
            // is empty. The test comes before the decrement, so the unsigned counter still yields
            // page 0 and then stops.
            for (std::uint64_t page = count / 100 + 1; page-- > 0;) {
                visited += visit(matches, 100 * page, 100).count;
            }
            return visited;
        });
    }

    void measureFirstFields() const {
        const unsigned records = orderCount();
        // `read` takes its cursor by value, so each run starts from the unmoved `source`.
        const auto perRecord = [&](const SCursor& source, auto read) {
            return medianSeconds([&] { read(source); }, 3) / records;
        };
        std::int64_t value = 0;
        const auto readWhole = [&](SCursor cursor) {
            // Counts the depth: it is 1 after stepping down into the store, rises with each step
            // down and falls with each step up. The loop ends on leaving the top level and is
            // never entered if there is nothing to step into.
            for (int level = cursor.next() == SCursor::STATUS_DOWN; level > 0;) {
                const SCursor::SStatus status = cursor.getContent(&value);
                level += (status == SCursor::STATUS_DOWN) - (status == SCursor::STATUS_UP);
            }
        };
        const auto readFirstFields = [&](SCursor cursor) {
            for (unsigned record = 0; record < records; ++record) {
                // The cursor was left inside the previous record, so it first goes back to the
                // outermost level, then to that of the records, picks one by number and steps into
                // it. The `&&` keeps these moves in order.
                require(cursor.move(SCursor::AXIS_LEVEL_ABS, 0) && cursor.move(SCursor::AXIS_LEVEL_ABS, 1) &&
                            cursor.move(SCursor::AXIS_RECORD_ABS, record) && cursor.next() == SCursor::STATUS_DOWN,
                        "a first field");
                cursor.getContent(&value);
            }
        };
        const SCursor orders(orders_);
        // Measured once and used as the yardstick for both rows. A ratio well below 1 shows that a
        // first field is reached without reading the whole record.
        const double whole = perRecord(orders, readWhole);
        printPair("each order: its first field, all of it", nanoseconds, perRecord(orders, readFirstFields), whole);
        // `<all/>` selects all the records, so the same loop works on the filtered cursor and the
        // difference from the row above is the cost of `Cull`.
        printPair("the same, the first field through Cull", nanoseconds,
                  perRecord(Cull(orders, Index().eval("<all/>", records), 1), readFirstFields), whole);
    }

    std::uint64_t rows_;
    // The constructor writes the quotes to the disk while it initialises this member, so creating
    // a `Benchmark` already takes time and space.
    Configuration store_;
    // Empty until `measureRecordStore` has run.
    Configuration orders_;
    Configuration listConfig_ = Samples::quoteIndexList("quotes.ii", "quotes.id");
};

}  // namespace
}  // namespace Ombix::Bench

// The `try` covers the whole function, so a failed check, an unreadable row count or an error from
// an engine all end in one message and exit code 1.
int main(int argc, char** argv) try {
    using namespace Ombix::Bench;
    // Duplicates the descriptor before `stdout` is redirected. In the other order the tables would
    // go to /dev/null too.
    report = fdopen(dup(STDOUT_FILENO), "w");
    require(report && std::freopen("/dev/null", "w", stdout), "redirecting the output");

    const QTemporaryDir directory;
    // The benchmark uses relative file names, so this puts all its files in the temporary
    // directory, which is deleted with them when `directory` goes out of scope.
    std::filesystem::current_path(directory.path().toStdString());
    Benchmark(argc > 1 ? std::stoull(argv[1]) : 5'000'000).run();
    return 0;
} catch (const std::exception& error) {
    // Standard error was not redirected, so the message still reaches the user.
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
