/*
 * Checks how XML queries are evaluated and refused, first on a six-row list with hand-worked
 * answers, then against a plain scan of a table of quotes. Small helpers build query text, which
 * IndexList::eval turns into rows or into a thrown message. For the large tables, Scanner draws
 * random queries and works out their matching rows from the cells; expectAgreesWithAScan then puts
 * the same text to index lists that were copied in, built with different options or merged, and
 * compares the rows and one searched row's bytes.
 */
#include "ombix/index/query.h"

#include <pthread.h>

#include <random>
#include <tuple>

#include "ombix/data/xml.h"
#include "ombix/index/reflist/bitmap_list.h"
#include "ombix/index/search.h"
#include "samples/quotes.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

std::string term(const std::string& index, const std::string& text) {
    return "<term index='" + index + "'>" + text + "</term>";
}

std::string compare(const std::string& name, const std::string& index, const std::string& text) {
    return '<' + name + " index='" + index + "'><term>" + text + "</term></" + name + '>';
}

std::string node(const std::string& name, const std::string& operands) {
    return '<' + name + '>' + operands + "</" + name + '>';
}

class QueryTest : public InScratchDirectory {
protected:
    // Writes the matching row numbers one after the other, so rows 0 and 2 read "02"; this stays
    // clear only while row numbers have one digit. docCount bounds what a not returns, but not
    // other answers: with the default of 4, a term on "t" can still give row 5.
    std::string matches(const std::string& query, std::uint64_t docCount = 4) {
        std::string digits;
        for (const std::uint64_t ref : refsOf(list_->eval(fromStd(query), docCount))) {
            digits += std::to_string(ref);
        }
        return digits;
    }

    // In "t", rows 0 to 5 hold "", " ", the no-break space, " B", "A" and "AB"; the other indexes have four rows.
    std::unique_ptr<IndexList> list_ =
        makeList("a",
                 "<index tag='n' type='signed'/><index tag='s' type='string'/><index tag='unwritten'/>"
                 "<index tag='t' type='string'/>",
                 {{cell(0), "", "x", ""},
                  {cell(10), "TWO WORDS", "x", " "},
                  {cell(20), "B", "x", "\xA0"},
                  {cell(30), "b", "x", " B"},
                  {{}, {}, {}, "A"},
                  {{}, {}, {}, "AB"}});
};

// The text b finds row 2, which holds B, and not row 3, which holds b: the query's text is folded
// to upper case, the cells are not. An or over 0, 10 and 20 gives rows 0 and 1, as it takes two
// operands. An and whose first operand is empty leaves the second unread, or the unknown index
// name would throw.
TEST_F(QueryTest, Vocabulary) {
    for (const auto& [query, expected] : std::vector<std::array<std::string, 2>>{
             {node("parse_tree", term("n", "20")), "2"},
             {term("n", "15"), ""},
             {term("s", "b"), "2"},
             {"<phrase index='s'>two words</phrase>", "1"},
             {term("s", ""), "0"},
             {compare("gt", "s", ""), "123"},
             {compare("lt", "n", "20"), "01"},
             {compare("le", "n", "30"), "0123"},
             {compare("gt", "n", "30"), ""},
             {compare("ge", "n", "15"), "23"},
             {node("and", compare("ge", "n", "10") + compare("le", "n", "20")), "12"},
             {node("and", compare("ge", "n", "30") + compare("le", "n", "10")), ""},
             {node("and", compare("ge", "n", "10") + compare("le", "s", "B")), "2"},
             {node("or", term("n", "0") + term("n", "10") + term("n", "20")), "01"},
             {node("and", term("n", "15") + term("no such index", "")), ""},
             {node("not", node("not", term("n", "30"))), "3"},
             {node("not", term("n", "15")), "0123"},
             {"<all index='n'/>", "0123"},
             {"<other index='n'/>", ""},
             // Text that names no value matches nothing, though row 0 holds 0.
             {term("n", "abc"), ""},
             {compare("ge", "n", "abc"), ""},
             {compare("lt", "n", "abc"), ""},
             {node("and", compare("ge", "n", "0") + compare("le", "n", "")), ""},
             // Comments and processing instructions mean nothing, wherever they stand.
             {"<?xml version='1.0' encoding='UTF-8'?><!-- q -->" + term("n", "20"), "2"},
             {node("or", "<!-- a -->" + term("n", "0") + "<?b c?>" + term("n", "10")), "01"},
             {node("not", "<!-- a -->" + term("n", "10")), "023"},
             {term("n", "<?a b?>2<!-- c -->0"), "2"},
             {"<lt index='n'><!-- a --><term>20</term></lt>", "01"},
             {node("and", compare("ge", "n", "10") + "<!-- a -->" + compare("le", "n", "20")), "12"},
             // A value is all of the character data inside its leaf, though it be white space alone.
             {term("t", " "), "1"},
             {term("t", "&#32;"), "1"},
             {term("t", "&#xA0;"), "2"},
             {term("t", "<![CDATA[ ]]>"), "1"},
             {term("t", ""), "0"},
             {"<!DOCTYPE q [<!ENTITY blank ' '>]>" + term("t", "&blank;"), "1"},
             // An entity whose text is empty, or reads like a declaration from outside, is still the query's own.
             {"<!DOCTYPE q [<!ENTITY e ''><!-- <!ENTITY x SYSTEM ''> --><!ENTITY S 'SYSTEM'>]>" +
                  node("or", term("t", "A&e;B") + term("s", "&S;")),
              "5"},
             {"<!DOCTYPE q [<!ENTITY % p '&#60;!ENTITY e \"B\">'>\n%p;\n]>" + term("t", "A&e;"), "5"},
             {compare("ge", "t", " "), "12345"},
             {term("t", " <!--c-->B"), "3"},
             {term("t", " <?a b?>B"), "3"},
             {"<phrase index='s'>two<!--c--> <!--d-->words</phrase>", "1"},
             // Between operands, white space only lays the query out.
             {"<parse_tree>\n <and>\n  <term index='n'>10</term>\n  <term index='s'>two words</term>\n </and>\n"
              "</parse_tree>",
              "1"},
             {node("or", " <!-- a --> " + term("n", "0") + "&#xA0;" + term("n", "10") + " "), "01"},
             {node("not", "\n " + term("n", "10") + "\n"), "023"},
             {"<lt index='n'>\n <term>20</term>\n</lt>", "01"},
         }) {
        EXPECT_EQ(matches(query), expected) << query;
    }
}

// A complement must stay below docCount at each level. With a count of 2, not 30 is rows 0 and 1,
// and the not of that is empty; undoing the inner not instead would bring back row 3, which lies
// past the count. The or cases put the empty operand on either side.
TEST_F(QueryTest, EveryNotStaysBelowTheDocumentCount) {
    const std::string notThirty = node("not", term("n", "30"));
    for (const auto& [query, docCount, expected] : std::vector<std::tuple<std::string, int, std::string>>{
             {node("not", term("n", "10")), 2, "0"},
             {node("not", term("n", "10")), 0, ""},
             {node("not", notThirty), 2, ""},
             {node("not", node("not", term("n", "10"))), 2, "1"},
             {node("not", node("or", term("n", "99") + notThirty)), 2, ""},
             {node("not", node("or", notThirty + term("n", "99"))), 2, ""},
             {node("not", node("and", notThirty + "<all index='n'/>")), 2, ""},
         }) {
        EXPECT_EQ(matches(query, docCount), expected) << query;
    }
}

// Two opNot calls in a row on a cursor cancel, but a not inside the query must not count as the
// first. Not 30 at a count of 2 holds rows 0 and 1, so opNot(4) must give 2 and 3; undoing the
// query's own not would give 3 alone. opNot(1) then brings back 0 and 1, whatever its bound.
TEST_F(QueryTest, AHostsFirstNotComplementsAnAnswer) {
    const Index n = list_->openIndex("n");
    for (const std::string& query : {node("not", term("n", "30")), std::string("<all index='n'/>"),
                                     node("not", node("not", node("not", term("n", "30")))), term("n", "10")}) {
        const Refs held = refsOf(list_->eval(fromStd(query), 2));
        Refs rest;
        for (std::uint64_t ref = 0; ref < 4; ++ref) {
            if (std::find(held.begin(), held.end(), ref) == held.end()) {
                rest.push_back(ref);
            }
        }
        for (RefListCursor answer : {list_->eval(fromStd(query), 2), n.eval(fromStd(query), 2)}) {
            answer.opNot(4);
            EXPECT_EQ(refsOf(answer), rest) << query;
            answer.opNot(1);
            EXPECT_EQ(refsOf(answer), held) << query;
        }
    }
}

// Messages are matched by their start. A comment or white space is no operand, so an or of one
// term and a comment fails like an or of one term. An external entity is refused for its
// declaration alone, even if nothing in the query refers to it.
TEST_F(QueryTest, BadQueriesSayWhatIsWrong) {
    for (const auto& [query, message] : std::vector<std::array<std::string, 2>>{
             {"<term", "XML Error"},
             {"", "Can't find Index name  in"},
             {node("or", term("n", "0") + "<!-- second -->"), "Bad Operator or"},
             {"<all/>", "Can't find Index name  in"},
             {term("unwritten", "x"), "Can't find Index name unwritten in index list."},
             {"<not/>", "Bad Operator not"},
             {node("or", term("n", "0")), "Bad Operator or"},
             {"<and/>", "Bad Operator and"},
             {"<lt index='n'>5</lt>", "Bad Operator lt"},
             {term("n", "<b>5</b>"), "Bad Operator term"},
             {term("s", "<b/>"), "Bad Operator term"},
             // An element anywhere in a value, or an entity that the parser cannot resolve.
             {term("t", "<b/>A"), "Bad Operator term"},
             {term("t", "A<b/>B"), "Bad Operator term"},
             {term("t", "A<b/>"), "Bad Operator term"},
             {compare("ge", "t", "B<b/>Z"), "Bad Operator term"},
             {"<!DOCTYPE q SYSTEM 'q.dtd'>" + term("t", "&unknown;"), "Bad Operator term"},
             // Nothing is read from outside, so such an entity would stand for nothing.
             {"<!DOCTYPE term [<!ENTITY e SYSTEM 'x'>]>" + term("t", "A&e;B"), "XML Error \"An external entity"},
             // However the query is laid out, and whatever the kind of entity.
             {"<!DOCTYPE q [<!ENTITY x SYSTEM 'f'>]>" + term("t", "A"), "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!ENTITY x SYSTEM 'f'>]> " + term("t", "A"), "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!ENTITY x PUBLIC 'p' 'f'>]>" + term("t", "A"), "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!ENTITY % x SYSTEM 'f'>]>" + term("t", "A"), "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!NOTATION n SYSTEM 'v'><!ENTITY x SYSTEM 'f' NDATA n>]>" + term("t", "A"),
              "XML Error \"An external entity"},
             // Qt gives an empty literal as it gives no literal at all.
             {"<!DOCTYPE q [<!ENTITY e SYSTEM ''>]>" + term("t", "A&e;B"), "XML Error \"An external entity"},
             {"<!DOCTYPE q [\n  <!ENTITY\n    e\n    SYSTEM\n    \"\"\n  >\n]>\n" + term("t", "A"),
              "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!ENTITY % p SYSTEM \"\">]><all index='s'/>", "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!NOTATION n SYSTEM ''><!ENTITY x SYSTEM '' NDATA n>]>" + term("t", "A"),
              "XML Error \"An external entity"},
             {"<!DOCTYPE q [<!ENTITY % p '&#60;!ENTITY e SYSTEM \"\">'>%p;]>" + term("t", "A&e;B"),
              "XML Error \"An external entity"},
             {"<lt index='n'> </lt>", "Bad Operator lt"},
             {node("or", term("n", "0") + " "), "Bad Operator or"},
         }) {
        const std::string& text = query;
        EXPECT_THAT([&] { matches(text); }, testing::ThrowsMessage<Exception>(testing::StartsWith(message))) << query;
    }
    // The list as a whole throws on an empty query, as it finds no index name in it; a single
    // opened index answers with no rows.
    EXPECT_TRUE(!list_->openIndex("n").eval("", 4));
}

// An answer with no match is a handle without an implementation, and addRef on it is dropped
// silently. A caller that wants to collect references must first put an RLC_Bitmap behind the
// handle.
TEST_F(QueryTest, AnAnswerThatMatchesNothingTakesReferencesOnceItHasAList) {
    RefListCursor rows = list_->eval(fromStd(term("s", "Z")), 4);
    rows.addRef(2);
    EXPECT_TRUE(!rows && rows.constImpl() == nullptr);
    if (!rows.constImpl()) {
        rows = RefListCursor(new RLC_Bitmap(4));
    }
    rows.addRef(2);
    EXPECT_EQ(refsOf(rows), Refs{2});
}

// Runs work on a thread with a 256 KiB stack, so that recursion that grows with the query shows as
// a crash. The join keeps work alive for as long as the thread uses its address. An exception that
// leaves a thread's start function ends the process, so work has to catch those it expects.
void runOnASmallStack(std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{256} * 1024);
    const auto run = [](void* function) -> void* {
        (*static_cast<std::function<void()>*>(function))();
        return nullptr;
    };
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(QueryTest, TheLongestChainsWorkOnASmallStackAndDeeperOnesAreRefused) {
    // Odd levels put the term 10 before the nested operand and even levels put 20 after it, so the
    // nesting runs through both operand places. Length 2 gives or(or(10, 0), 20), which matches
    // rows 0, 1 and 2.
    const auto chain = [](int length) {
        std::string opening;
        std::string closing;
        for (int i = 0; i < length; ++i) {
            opening += "<or>" + (i % 2 ? term("n", "10") : "");
            closing.insert(0, (i % 2 ? "" : term("n", "20")) + "</or>");
        }
        return opening + term("n", "0") + closing;
    };
    runOnASmallStack([&] {
        // The innermost term is a level too, so kMaxQueryDepth - 1 ors just reach the limit, and
        // the not wrapped around them below goes past it.
        const std::string longest = chain(kMaxQueryDepth - 1);
        EXPECT_EQ(matches(longest), "012");
        EXPECT_THROW(matches(longest.substr(0, longest.size() - 1)), XML_Error);
        // This depth is allowed, but the all without an index throws, so a deep tree must also be
        // released on the small stack while an exception unwinds.
        EXPECT_THROW(matches(node("or", "<all/>" + chain(kMaxQueryDepth - 2))), evalCantOpenIndex);
        EXPECT_THROW(matches(node("not", longest)), XML_Error);
    });
}

// What counts is the text that a DTD adds by expansion, not its own length. One use of e adds 500
// elements of four characters, or 2000, and passes; a hundred uses would add 200,000 and are
// refused. Attribute defaults count too, as each a of four characters gains a value of 500.
TEST_F(QueryTest, ADtdMayNotBlowATextUp) {
    const auto repeat = [](const char* text, int times) { return QString(text).repeated(times).toStdString(); };
    const std::string entity = "<!DOCTYPE q [<!ENTITY e '" + repeat("<a/>", 500) + "'>]>";
    const std::string defaults = "<!DOCTYPE q [<!ATTLIST a b CDATA '" + repeat("x", 500) + "'>]>";
    EXPECT_EQ(matches(entity + "<all index='n'>&e;</all>"), "0123");
    // A DTD's comments and processing instructions stand in its text as they are, and expand nothing.
    const std::string remarks = "<!--" + repeat("x", 20000) + "--><?pi " + repeat("y", 20000) + "?>";
    EXPECT_EQ(matches("<!DOCTYPE q [<!ENTITY e 'A'>" + remarks + "]>" + term("t", "&e;")), "4");
    EXPECT_THROW(matches(entity + "<all index='n'>" + repeat("&e;", 100) + "</all>"), XML_Error);
    EXPECT_THROW(matches(defaults + "<all index='n'>" + repeat("<a/>", 100) + "</all>"), XML_Error);
}

// The second argument is the depth, at two spaces a level: 2 indents by four and 3 by six.
// Children are not printed, so the text node needs its own call.
TEST_F(QueryTest, ShowQueryTreePrintsOneNode) {
    const QDomDocument query = parseXml("<term>IBM</term>", 1);
    testing::internal::CaptureStdout();
    showQueryTree(query.firstChild(), 2);
    showQueryTree(query.firstChild().firstChild(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "    term:\n      #text:IBM\n");
}

/// Makes random queries over a quote table, and answers them by looking at every row.
class Scanner {
public:
    struct Query {
        std::string text;
        std::vector<bool> rows;
    };

    explicit Scanner(TableCursor table) {
        for (unsigned column = 0; column < table.getColumnCount(); ++column) {
            const Configuration field = table.getColumnConfig(column);
            columns_.push_back({asStd(field.getValue("name")), field.getValue("type") == "text", {}});
        }
        for (; table.moveToRow(rows_); ++rows_) {
            for (unsigned column = 0; column < columns_.size(); ++column) {
                columns_[column].cells.push_back(asStd(table.getCellStr(column)));
            }
        }
    }

    Query make(int depth) {
        const unsigned kind = depth == 0 ? 3 : random_() % 5;
        if (kind > 2) {
            return leaf();
        }
        Query left = make(depth - 1);
        if (kind == 0) {
            // The flip also turns on rows with an empty cell, which no comparison matches, so the
            // query must be evaluated with the table's row count as its document count to agree.
            left.rows.flip();
            return {node("not", left.text), left.rows};
        }
        return join(kind == 1 ? "and" : "or", left, make(depth - 1));
    }

private:
    struct Column {
        std::string name;
        bool isText;
        std::vector<std::string> cells;
    };

    static Query join(const std::string& name, Query left, const Query& right) {
        for (std::size_t row = 0; row < left.rows.size(); ++row) {
            left.rows[row] = name == "and" ? left.rows[row] && right.rows[row] : left.rows[row] || right.rows[row];
        }
        return {node(name, left.text + right.text), left.rows};
    }

    Query leaf() {
        const Column& column = columns_[random_() % columns_.size()];
        // Draws 0 to 2 give a term, 3 to 6 one comparison and 7 a range of two on the same column.
        // The ends are drawn separately, so the lower may exceed the upper, and the answer is then
        // empty.
        const unsigned kind = random_() % 8;
        if (kind == 7) {
            // Made in its own statement because C++ leaves the order of evaluating arguments open;
            // two draws in one call could give other queries under another compiler.
            const Query lower = leaf(column, "ge");
            return join("and", lower, leaf(column, "le"));
        }
        return leaf(column, std::array{"term", "term", "term", "lt", "le", "gt", "ge"}[kind]);
    }

    Query leaf(const Column& column, const std::string& name) {
        // A value taken from a cell is sure to exist in the column; one time in four it is
        // changed, A to AA or 7 to 8, and may then match no row. std::stoll throws on an empty
        // string, so the cells of a numeric column must hold numbers.
        std::string value = column.cells[random_() % rows_];
        if (random_() % 4 == 0) {
            value = column.isText ? value + 'A' : std::to_string(std::stoll(value) + 1);
        }
        Query query{name == "term" ? term(column.name, value) : compare(name, column.name, value), {}};
        // The first two letters settle which outcomes match: lt takes less, ge takes more and
        // equal, and term, with t and then e, takes equal alone.
        const bool takesLess = name[0] == 'l';
        const bool takesEqual = name[1] == 'e';
        const bool takesMore = name[0] == 'g';
        const std::int64_t number = std::atoll(value.c_str());
        for (const std::string& cell : column.cells) {
            const auto order = column.isText ? cell <=> value : std::atoll(cell.c_str()) <=> number;
            query.rows.push_back(!cell.empty() && (std::is_lt(order)   ? takesLess
                                                   : std::is_eq(order) ? takesEqual
                                                                       : takesMore));
        }
        return query;
    }

    std::vector<Column> columns_;
    std::uint64_t rows_ = 0;
    // The fixed seed repeats the same draws on each run. Taking remainders keeps them alike across
    // libraries, where the standard distributions may differ.
    std::mt19937 random_{3};
};

/// The rows from `begin` to `end` of a table; in the others no cell has data.
class Slice : public MemoryTable {
public:
    Slice(const TableCursor& table, std::uint64_t begin, std::uint64_t end)
        : MemoryTable({}), table_(table), begin_(begin), end_(end) {}

    [[nodiscard]] const Configuration getColumnConfig(unsigned c) const override { return table_.getColumnConfig(c); }
    [[nodiscard]] unsigned getColumnCount() const override { return table_.getColumnCount(); }
    // Rows outside the slice can still be moved to, with their cells hidden, so row numbers stay
    // those of the whole table and slices can be merged by row. begin_ is inside and end_ outside:
    // 0 to 40000 shows rows 0 to 39999.
    bool moveToRow(std::uint64_t row) override {
        isInside_ = row >= begin_ && row < end_;
        return table_.moveToRow(row);
    }
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned c) const override {
        return isInside_ ? table_.getCellBytes(c) : Ref<unsigned char>();
    }
    std::int64_t getCellInt(unsigned c, bool* ok) const override { return isInside_ ? table_.getCellInt(c, ok) : 0; }

private:
    TableCursor table_;
    std::uint64_t begin_;
    std::uint64_t end_;
    bool isInside_ = false;
};

std::string quoteIndexes(const TableCursor& table, const std::string& options) {
    std::string indexes;
    for (unsigned column = 0; column < table.getColumnCount(); ++column) {
        const Configuration field = table.getColumnConfig(column);
        const std::string type = field.getValue("type") == "text" ? "string" : asStd(field.getValue("type"));
        const bool takesOptions = type == "string" || type == "unsigned";
        indexes += "<index tag='" + asStd(field.getValue("name")) + "' type='" + type + "' " +
                   (takesOptions ? options : "") + "/>";
    }
    return indexes;
}

/// What a search copies, page after page.
std::string searchBytes(const IndexList& list, TableCursor& table, const std::string& query, std::uint64_t from,
                        std::uint64_t count) {
    Ombix_Result result = searchListTable(list, table, fromStd(query), from, count);
    std::string bytes = std::to_string(result.count) + " rows";
    for (unsigned page = 0; page < result.pages; ++page) {
        bytes += asStd(Ref(result.pageTable[page].data, result.pageTable[page].used));
    }
    Ombix_Result_Destroy(&result);
    return bytes;
}

// Each list gets the same queries, with at most three levels of operators above a leaf. ASSERT
// leaves this function at the first disagreement and shows the query.
void expectAgreesWithAScan(TableCursor table, const std::vector<const IndexList*>& lists, int queries) {
    Scanner scanner(table);
    while (queries-- > 0) {
        const Scanner::Query query = scanner.make(3);
        Refs expected;
        for (std::uint64_t row = 0; row < query.rows.size(); ++row) {
            if (query.rows[row]) {
                expected.push_back(row);
            }
        }
        for (const IndexList* list : lists) {
            Refs stepped;
            for (RefListCursor rows = list->eval(fromStd(query.text), query.rows.size()); !!rows; rows.move(1, true)) {
                stepped.push_back(*rows);
            }
            ASSERT_TRUE(stepped == expected) << query.text;
            // A search for the middle match must copy the same bytes as the row itself, fetched by
            // its number from the rows that have a Date. This needs a Date in each row, or
            // position and row number would part. For matches 4, 8 and 15, middle is 1 and the row
            // is 8.
            if (const std::uint64_t middle = expected.size() / 2; !expected.empty()) {
                ASSERT_EQ(searchBytes(*list, table, query.text, middle, 1),
                          searchBytes(*list, table, "<all index='Date'/>", expected[middle], 1));
            }
        }
    }
}

// No index is built here: the files are copied in and opened as they are, so this checks the
// reading side by itself.
TEST_F(QueryTest, FrozenListAgreesWithAScan) {
    copyFrozenFiles("quotes");
    const IndexList list(listConfig("quotes"), false);
    expectAgreesWithAScan(Samples::quoteStore("quotes.di", "quotes.dd"), {&list}, 400);
}

// The lists are stored with different options yet must give equal answers. The two slices share
// rows 30,000 to 39,999, so the merge meets these twice and must list each once.
TEST_F(QueryTest, BuiltUniqueAndMergedListsAgreeWithAScan) {
    // More rows than one bitmap page holds.
    const TableCursor table(Samples::writeQuotes(70000, "q.di", "q.dd"));
    testing::internal::CaptureStdout();
    const auto built = makeList("built", quoteIndexes(table, "rle='T'"), table);
    const auto unique = makeList("unique", quoteIndexes(table, "unique='T'"), table);
    const auto early = makeList("early", quoteIndexes(table, "counts='T'"), new Slice(table, 0, 40000));
    const auto late = makeList("late", quoteIndexes(table, "rle='T'"), new Slice(table, 30000, 70000));
    ASSERT_TRUE(IndexList::merge(listConfig("merged", quoteIndexes(table, "")), {early.get(), late.get()}));
    testing::internal::GetCapturedStdout();

    const IndexList merged(listConfig("merged"), false);
    expectAgreesWithAScan(table, {built.get(), unique.get(), &merged}, 40);
}

}  // namespace
}  // namespace Ombix
