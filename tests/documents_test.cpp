// The examples in the documents work, and give what the comments behind them say.

#include <QRegularExpression>

#include "ombix/data/compress/codec_factory.h"
#include "samples/quotes.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

class DocumentsTest : public InScratchDirectory {
protected:
    DocumentsTest() { copyFrozenFiles(""); }

    /// Holds the outcome of each example against the comment that ends it.
    template <class Outcome>
    static void checkExamples(const std::string& document, Outcome outcome) {
        // The first group is the XML and the second the claim in the last comment before the
        // closing fence. Comments further up stay in the XML.
        const QRegularExpression example("```xml\n([^`]*) <!-- ([^`]*) -->\n```");
        const QString text = fromStd(readFile(OMBIX_SOURCE "/docs/" + document));
        qsizetype checked = 0;
        for (const QRegularExpressionMatch& match : example.globalMatch(text)) {
            EXPECT_EQ(outcome(match.captured(1), match.captured(2)), match.captured(2).toStdString());
            ++checked;
        }
        // An example without a closing comment does not match the expression. Comparing with the
        // number of opening fences makes the test fail instead of passing over it.
        EXPECT_EQ(checked, text.count("```xml"));
    }
};

TEST_F(DocumentsTest, Queries) {
    const IndexList quotes(listConfig("quotes"), false);
    {
        SCursor store(fromStd(readFile("orders.xml")));
        // The extra index is named only for the build; the list opened below, without it, takes it
        // from the files. The block ends the writer before that.
        IndexList writer(listConfig("orders", "<index tag='leg.change' type='signed'/>"), true);
        ASSERT_TRUE(writer.build(&store) && writer.write());
    }
    const IndexList orders(listConfig("orders"), false);
    checkExamples("queries.md", [&](const String& query, const QString& claim) {
        // The ending of the claim chooses the list: "12 orders" is asked of the orders, anything
        // else of the quotes.
        if (claim.endsWith(" orders")) {
            return std::to_string(orders.eval(query, 2060).getCount()) + " orders";
        }
        return std::to_string(quotes.eval(query, 240).getCount()) + " matches";
    });
}

/// The rows of a table below `end`, of which those before `first` are there without any data.
class RowsOf final : public TableCursor::Impl {
public:
    // The table is held as a copy with its own position, so two ranges over the same quotes do not
    // move each other.
    RowsOf(const TableCursor& table, std::uint64_t first, std::uint64_t end)
        : table_(table), first_(first), end_(end) {}

    [[nodiscard]] SharedImpl* clone() const override { return new RowsOf(*this); }
    bool operator!() const override { return !table_; }
    [[nodiscard]] String getName() const override { return {}; }
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const override {
        return table_.getColumnConfig(column);
    }
    [[nodiscard]] std::uint64_t getRowCount() const override { return end_; }
    [[nodiscard]] unsigned getColumnCount() const override { return table_.getColumnCount(); }
    // Rows before first_ can be reached like the others, which keeps the row numbers of the whole
    // table. With first_ at 100, row 99 exists without data and row 100 is still number 100.
    bool moveToRow(std::uint64_t row) override { return (row_ = row) < end_ && table_.moveToRow(row); }
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override {
        return row_ < first_ ? Ref<unsigned char>() : table_.getCellBytes(column);
    }
    // Answers for an empty row as a table does for a cell without a number: 0, with ok cleared if
    // the caller passed one.
    std::int64_t getCellInt(unsigned column, bool* ok) const override {
        if (row_ >= first_) {
            return table_.getCellInt(column, ok);
        }
        if (ok) {
            *ok = false;
        }
        return 0;
    }
    // Text, visits and changes are not offered. Values can be had only through getCellBytes and
    // getCellInt.
    [[nodiscard]] String getCellStr(unsigned /*column*/) const override { return {}; }
    bool forEach(std::uint64_t /*row*/, TableCursor::forEachCell* /*visitor*/) override { return false; }
    bool addColumn(const Configuration& /*field*/) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned /*column*/, std::int64_t /*value*/) override { return false; }
    bool setCell(unsigned /*column*/, const String& /*text*/) override { return false; }

private:
    TableCursor table_;
    std::uint64_t first_;
    std::uint64_t end_;
    std::uint64_t row_ = 0;
};

// Gives a list its own pair of files, such as old.ii and old.id, so that the parts and the merged
// list do not overwrite each other.
Configuration withFiles(Configuration config, const std::string& name) {
    config.setValue("ii", fromStd(name + ".ii"));
    config.setValue("id", fromStd(name + ".id"));
    return config;
}

TEST_F(DocumentsTest, RowsAddedAsTheReadmeSaysAreFoundAfterTheMerge) {
    const TableCursor quotes(Samples::quoteStore("quotes.di", "quotes.dd"));
    const Configuration config = IndexList(listConfig("quotes"), false).getConfig();
    std::vector<std::unique_ptr<IndexList>> parts;
    // The second part covers rows 0 to 239 but has data only from 100 on, so its row numbers
    // continue those of the first and the merge need not shift them.
    for (const auto& [name, first, end] : {std::tuple("old", 0, 100), {"added", 100, 240}}) {
        TableCursor rows(new RowsOf(quotes, first, end));
        IndexList writer(withFiles(config, name), true);
        ASSERT_TRUE(writer.build(&rows) && writer.write());
        // The reader opens the files just written, so it has to come after write. The vector keeps
        // it alive for the merge, which is given plain pointers.
        parts.push_back(std::make_unique<IndexList>(withFiles(config, name), false));
    }
    // The merge reports to standard output, which is captured to keep it out of the test's own.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(IndexList::merge(withFiles(config, "merged"), {parts[0].get(), parts[1].get()}));
    testing::internal::GetCapturedStdout();

    const IndexList merged(withFiles(config, "merged"), false);
    checkExamples("queries.md", [&](const String& query, const QString& claim) {
        // Only the quotes were merged. A claim about orders is returned unchanged, because
        // checkExamples still expects an answer for each example.
        return claim.endsWith(" orders") ? claim.toStdString()
                                         : std::to_string(merged.eval(query, 240).getCount()) + " matches";
    });
}

TEST_F(DocumentsTest, TheReadmeShowsTheExamplesAsTheyAre) {
    for (const std::string name : {"first_query.cpp", "count_matches.c"}) {
        const std::string source = readFile(OMBIX_SOURCE "/examples/" + name);
        // An empty text is found in any string, so a missing example would pass without the first
        // condition.
        EXPECT_TRUE(!source.empty() && readFile(OMBIX_SOURCE "/README.md").find(source) != std::string::npos) << name;
    }
}

std::string storeOutcome(const Configuration& store, bool asTable) {
    if (asTable) {
        return "a table of " + std::to_string(TableCursor(store).getRowCount()) + " rows";
    }
    SCursor cursor(store);
    std::uint64_t records = 0;
    cursor.next();
    // The position itself is not wanted, so its pointer is null; the last argument receives the
    // number of records.
    cursor.getPosition(SCursor::AXIS_RECORD_ABS, nullptr, &records);
    return std::to_string(records) + " records";
}

// Runs the configuration, either as a range over the frozen list "mine" or as a build from a
// store, then opens the resulting list and counts the indexes that hold at least one term.
std::string listOutcome(const Configuration& config, const std::string& source) {
    if (source == "mine") {
        IndexList(listConfig(source), false).range(config);
    } else {
        TableCursor quotes(Samples::quoteStore("quotes.di", "quotes.dd"));
        SCursor orders(fromStd(readFile("orders.xml")));
        IndexList list(config, true);
        source == "the quotes" ? list.build(&quotes) : list.build(&orders);
        list.write();
    }
    // The list is found again by the name of its file: chopping three characters turns "part.ii"
    // into "part".
    const IndexList list(listConfig(asStd(QString(config.getValue("ii")).chopped(3))), false);
    unsigned withTerms = 0;
    for (unsigned n = 0; n < list.getCount(); ++n) {
        withTerms += list.openIndex(n).getTermCount() > 0;
    }
    return std::to_string(withTerms) + " indexes from " + source;
}

// Encodes the text and reads the result as a 64-bit integer, so the field must be a number stored
// in eight bytes. An unsigned field with two decimals that skips commas gives "1,200.5 is stored
// as 120050".
std::string fieldOutcome(const Configuration& field, const std::string& text) {
    const auto encoder = makeEncoder(field, nullptr);
    encoder->add(text.data(), text.size());
    return text + " is stored as " + std::to_string(loadAs<std::int64_t>(encoder->lastRecorded().data));
}

TEST_F(DocumentsTest, Configurations) {
    checkExamples("configuration.md", [](const String& xml, const QString& claim) {
        const Configuration config(xml);
        if (config.getTag() == "store") {
            return storeOutcome(config, claim.contains("table"));
        }
        // The claim supplies the input as well. For a field it is the first word, so the text
        // cannot contain a space; for a list it is what follows " from ", as in "3 indexes from
        // the quotes".
        return config.getTag() == "field" ? fieldOutcome(config, claim.section(' ', 0, 0).toStdString())
                                          : listOutcome(config, claim.section(" from ", 1).toStdString());
    });
}

}  // namespace
}  // namespace Ombix
