/*
 * Prepares small sound files for the fuzz targets and puts tables, indexes and row lists through
 * calls whose results must agree. enterWorkDirectory() has to come first, because the sound
 * configurations name files relative to the directory it enters. The use() functions lead from a
 * list of indexes to single indexes, and from their terms to the rows, with kMaxSteps as a limit
 * so that a damaged file cannot hold up a run. Calls that may fail on bad input run inside
 * attempt(), while a broken rule goes to require() and ends the process.
 */
#include "harness.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "samples/orders.h"
#include "samples/quotes.h"

namespace Ombix::Fuzz {

namespace {

constexpr unsigned kMaxSteps = 64;

/// Checks that references ascend.
struct OrderCheck final : RefListCursor::forEachRef {
    bool onRef(const std::uint64_t* ref, unsigned /*n*/) override {
        // A repeated reference fails as well as a descending one. The first is exempt, since it
        // may be 0, which is also what `last` starts with.
        require(seen++ == 0 || *ref > last);
        last = *ref;
        return true;
    }

    std::uint64_t seen = 0;
    std::uint64_t last = 0;
};

void readCells(const TableCursor& table) {
    // The bound is inclusive, so a table of up to 64 columns is also asked for one column past its
    // end.
    for (unsigned column = 0; column <= std::min(table.getColumnCount(), kMaxSteps); ++column) {
        const Ref<unsigned char> bytes = table.getCellBytes(column);
        require(fromLatin1(bytes).getLength() == bytes.length);
        require(bytes.length > 0 || !table.getCellStr(column));
        static_cast<void>(table.getCellStr(column));
        table.getCellInt(column);
    }
}

}  // namespace

void enterWorkDirectory() {
    // Static, because a QTemporaryDir deletes its directory when it is destroyed; this one lasts
    // until the program exits.
    static const QTemporaryDir directory;
    std::filesystem::current_path(directory.path().toStdString());
    Samples::writeOrders(kSoundRows, "orders");
    TableCursor table(Samples::writeQuotes(kSoundRows, "sound.di", "sound.dd"));
    IndexList list(soundList(), true);
    list.build(&table);
    list.write();
}

Configuration soundTable() {
    return Samples::quoteStore("sound.di", "sound.dd");
}

Configuration soundList() {
    return Samples::quoteIndexList("sound.ii", "sound.id");
}

// The parts are views into the input, which must outlive them. If S is the separator, "aSb" with a
// count of 3 gives "a", "b" and an empty part; parts beyond the count are kept.
std::vector<std::string_view> split(std::string_view input, std::size_t count) {
    std::vector<std::string_view> parts;
    for (std::size_t end = 0; (end = input.find(kSeparator)) != std::string_view::npos;) {
        parts.push_back(input.substr(0, end));
        input.remove_prefix(end + kSeparator.size());
    }
    parts.push_back(input);
    parts.resize(std::max(parts.size(), count));
    return parts;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

String latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Unlike assert, this also works in builds that define NDEBUG.
void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void use(RefListCursor list) {
    OrderCheck visit;
    const bool isVisited = attempt([&] { list.forEach(&visit, 0, kMaxSteps); });
    attempt([&] {
        std::uint64_t position = 0;
        // After three references, the last one seen must be found at position 2.
        require(visit.seen == 0 || (list.hasRef(visit.last, &position) && position == visit.seen - 1));
        list.move(1, true);
        const std::uint64_t count = list.getCount();
        // Once the calls above have succeeded, the visit must have succeeded too, and have seen
        // the whole list or its first 64 references.
        require(isVisited && std::min<std::uint64_t>(count, kMaxSteps) == visit.seen);
        // For an empty list, count - 1 wraps round and the cast makes it -1, a move that must be
        // refused.
        require(list.move(static_cast<std::int64_t>(count - 1), false) == (count > 0));
        require(count == 0 || *list >= visit.last);
    });
}

void use(const Index& index) {
    attempt([&] {
        RefListCursor previous;
        unsigned steps = 0;
        // `steps` has already been raised when move() runs, so it is called with 1, then 2, then
        // 3.
        for (Index::Iter term = index.begin(); !!term && steps++ < kMaxSteps; term.move(steps)) {
            std::array<unsigned short, 16> units{};
            Buf<unsigned short> buffer(units.data(), units.size());
            index.getCollator()->keyToString(term.getKey(), &buffer);
            index.begin(term.getStr());
            attempt([&] {
                RefListCursor list = term.getRefList();
                use(list);
                if (steps % 2 == 0) {
                    list.opNot(kSoundRows);
                    use(list);
                }
                // Each third step narrows the combined list and the others widen it. On even steps
                // `list` has been negated by now, so its complement goes in.
                steps % 3 == 0 ? previous.opAnd(&list) : previous.opOr(&list);
            });
        }
        use(previous);
        use(index.begin().getRefList(index.end()));
    });
}

void use(const IndexList& list) {
    for (unsigned n = 0; n <= std::min(list.getCount(), kMaxSteps); ++n) {
        attempt([&] { use(list.openIndex(n)); });
        attempt([&] { static_cast<void>(list.getIndexConfig(n).toString()); });
    }
}

void use(TableCursor table) {
    const std::uint64_t rows = table.getRowCount();
    // `rows` lies just past the end, and in an empty table rows - 1 wraps to the largest number.
    // Row 3 comes last, so that a move follows one that should be refused.
    for (const std::uint64_t row : {0UL, 1UL, 2UL, rows / 2, rows - 1, rows, 3UL}) {
        attempt([&] { table.moveToRow(row); });
        readCells(table);
    }
    attempt([&] {
        TableCursor copy = table;
        copy.moveToRow(1);
        readCells(copy);
    });
}

}  // namespace Ombix::Fuzz
