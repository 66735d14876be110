/*
 * Cross-checks index and table in two passes: from terms to cells, then from cells to terms. Index
 * number and column number are the same throughout. Both passes move the one table cursor that
 * `Checker` owns, so a cell is read only after a move to its row. A mismatch is printed and the
 * run goes on, but a row that the second pass cannot reach ends it with an exception.
 */
#include "ombix/index/checker.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "ombix/index/column_feed.h"
#include "ombix/index/index_list.h"

namespace Ombix {

namespace {

// The array must live as long as its `constData()` is used; as a temporary inside a `printf` call
// it lasts until the call returns.
QByteArray utf8(const String& text) {
    return QString(text).toUtf8();
}

class Checker {
public:
    Checker(const Configuration& config, unsigned sampleSize)
        : table_(config), list_(config, false), sampleSize_(sampleSize) {}

    void run() {
        for (unsigned number = 0; number < list_.getCount(); ++number) {
            checkTerms(number);
        }
        for (std::uint64_t row = 0; row < table_.getRowCount(); ++row) {
            checkRow(row);
            // The stride adds to the loop's own increment. With 1000 rows and a sample of 10, rows
            // 0 to 11 are checked, then 22, 33 and so on. Below 100 rows the stride is 0, so each
            // row is checked.
            if (row > sampleSize_) {
                row += table_.getRowCount() / 100;
            }
        }
    }

private:
    /// Do the rows that a term names hold that term?
    void checkTerms(unsigned number) {
        const Index& index = list_.openIndex(number);
        if (index.getTermCount() == 0) {
            return;
        }
        std::uint64_t rowStep = 1;
        std::uint64_t termStep = 1;
        if (sampleSize_ > 0) {
            // At least 1 here, since the sample is not 0, so the division below is defined.
            const auto sqrtN = static_cast<unsigned>(std::sqrt(static_cast<float>(sampleSize_)));
            rowStep = std::max<std::uint64_t>(1, table_.getRowCount() / sampleSize_);
            termStep = index.getTermCount() / sqrtN + 1;
        }
        // With a sample of 100, 1,000,000 rows and 1000 terms, `rowStep` is 10000, `termStep` 101
        // and this 100. Adding 1 keeps the step from being 0, which would not advance.
        const auto refStep = static_cast<std::int64_t>(rowStep / termStep + 1);

        ColumnFeed feed(table_, number, index.getConfig());
        std::uint64_t termNumber = 0;
        for (Index::Iter term = index.begin(); !!term; term.move(static_cast<std::int64_t>(termStep))) {
            // The carriage return lets the next progress line overwrite this one, and the blanks
            // cover the tail of a longer term. Mismatches start with a line feed to stay visible.
            std::printf("Checking Key %" PRIu64 ":%s          \r", termNumber, utf8(term.getStr()).constData());
            std::fflush(stdout);
            for (RefListCursor rows = term.getRefList(); !!rows; rows.move(refStep, true)) {
                // A row that cannot be reached leaves the value without data, and so is reported
                // as a bad term.
                const Ref<unsigned char> value = table_.moveToRow(*rows) ? feed.read(table_) : Ref<unsigned char>();
                if (!value.data || !index.getCollator()->eq(term.getKey(), value)) {
                    std::printf("\nBad term record %u, index %u, term %" PRIu64 "\n", static_cast<unsigned>(*rows),
                                number, termNumber);
                }
            }
            termNumber += termStep;
        }
    }

    /// Does the text of each cell lead to a list that names the row?
    void checkRow(std::uint64_t row) {
        if (!table_.moveToRow(row)) {
            throw Corrupt_Error("unreadable table row", static_cast<std::int64_t>(row));
        }
        for (unsigned number = 0; number < list_.getCount(); ++number) {
            std::printf("Checking record %" PRIu64 ", index %u\r", row, number);
            std::fflush(stdout);
            const Index& index = list_.openIndex(number);
            const String text = index.getTermCount() > 0 ? table_.getCellStr(number) : String();
            // Cells without text are not looked up.
            if (!!text && !index.begin(text).getRefList().hasRef(row)) {
                std::printf("\nBad term: Record %" PRIu64 ", index %u: %s  \n", row, number, utf8(text).constData());
            }
        }
    }

    TableCursor table_;
    IndexList list_;
    unsigned sampleSize_;
};

}  // namespace

void testIndexes(File* file, unsigned n) {
    Checker(Configuration(file), n).run();
}

}  // namespace Ombix
