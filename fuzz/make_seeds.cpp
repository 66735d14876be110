// Writes the small valid inputs that the fuzz targets start from. Usage: make_seeds DIRECTORY

#include <filesystem>

#include "harness.h"
#include "ombix/data/store/std_sink.h"
#include "ombix/util/checked_io.h"
#include "samples/quotes.h"

namespace Ombix::Fuzz {
namespace {

// Joins the parts of an input with the separator that `split` looks for, and writes the result as
// a numbered file in the subdirectory named by `door`. The number runs on across the doors, so no
// two seeds share a name, and a seed added early renames those after it.
class Seeds {
public:
    explicit Seeds(std::filesystem::path directory) : directory_(std::move(directory)) {}

    void add(const std::string& door, const std::vector<std::string>& parts) {
        std::string input = parts.front();
        for (std::size_t part = 1; part < parts.size(); ++part) {
            input.append(kSeparator).append(parts[part]);
        }
        std::filesystem::create_directories(directory_ / door);
        writeFile(directory_ / door / std::to_string(count_++), input);
    }

private:
    std::filesystem::path directory_;
    unsigned count_ = 0;
};

// Builds a list over a new quote table for each case and stores the list's two files as one input.
// The cases reuse the same file names, so each pair is read into its input before the next case
// starts.
void addLists(Seeds& seeds) {
    const std::string skipped = "<index/><index/><index/>";
    for (const auto& [rows, indexes] : std::vector<std::pair<unsigned, std::string>>{
             {12, "<index tag='a' type='string' counts='T'/><index tag='b' type='date' rle='T'/>"},
             {30, "<index tag='a' type='signed' rle='T'/>" + skipped + "<index type='string'/><index type='time'/>"},
             {900, "<index/>" + skipped + "<index tag='b' type='unsigned' size='4' fixed='-1'/>"},
         }) {
        TableCursor table(Samples::writeQuotes(rows, "seed.di", "seed.dd"));
        IndexList list(latin1("<index_list ii='i' id='d'>" + indexes + "</index_list>"), true);
        list.build(&table);
        list.write();
        seeds.add("list", {readFile("i"), readFile("d")});
    }
}

void addQuotes(Seeds& seeds) {
    std::string block = readFile("sound.dd");
    // The quotes target fills every block up to its full size with zeros again, so the tail need
    // not be stored.
    block.resize(block.find_last_not_of('\0') + 1);
    std::string index = readFile("sound.di");
    seeds.add("quotes", {index, block});

    // The same block twice: the row total lies behind the flags word, and each block has a row count at the end.
    index[4] = 2 * kSoundRows;
    // A block's row count takes two bytes. Repeating the last two gives the second block the count
    // of the first, in line with the total of 2 * 24 = 48 set above.
    seeds.add("quotes", {index + index.substr(index.size() - 2), block, block});
}

// The class tree file holds a string record, which becomes 8-bit text here. The store target does
// the reverse for a tree that starts with '<'.
void addStore(Seeds& seeds, const std::string& stem) {
    File tree;
    openOrThrow(tree, latin1(stem + ".dt"), File::SequentialRead);
    const std::string text = QString(tree.readString(false, Configuration::kMaxStoredBytes)).toStdString();
    seeds.add("store", {text, readFile(stem + ".di"), readFile(stem + ".dd")});
}

/// Two pages in few bytes: runs of integers, content on the way up, and text of a single letter.
void addStoreOfRuns(Seeds& seeds) {
    stdSink sink(Configuration("<store dt='runs.dt' di='runs.di' dd='runs.dd'/>"));
    const elementWithID number(0, "<field tag='id' type='signed'/>");
    const elementWithID letters(0, "<field tag='x' type='string'/>");
    for (unsigned record = 0; record < 2060; ++record) {
        // Records 0 to 8 and 2048 to 2056 get a number that needs more than 32 bits. The others
        // get 5, which makes one run from 9 to 2047.
        const std::string value = record % 2048 < 9 ? "-9000000000" : "5";
        const Ref content(reinterpret_cast<const unsigned char*>(value.data()), value.size());
        sink.startChild(number, {});
        // One letter up to record 2047. From there the length goes round 0, 1, 2 and 3, so record
        // 2048 has no text and record 2051 has "aaa".
        sink.startChild(letters, bytesOf("aaa", record < 2048 ? 1 : record % 4));
        // The number's content is given when its child ends, not when the number starts.
        sink.endElement(content);
        sink.endElement({});
        sink.nextSibling(basicElement(), {});
    }
    // `addStore` reads the files back, so the sink has to be closed first.
    sink.close();
    addStore(seeds, "runs");
}

// Each text is an input of a single part, so no separator is written.
void addTexts(Seeds& seeds) {
    for (const char* query : {
             "<parse_tree><or><term index='Exchange'>n</term><phrase index='MMID'>ALFA</phrase></or></parse_tree>",
             "<and><ge index='Time'><term>9:30:00</term></ge><le index='Time'><term>120000</term></le></and>",
             "<and><not><lt index='Bid'><term>4000000000</term></lt></not><gt "
             "index='Date'><t>2005-02-25</t></gt></and>",
             "<!DOCTYPE q [<!ENTITY e \"<all index='Hour'/>\">]><not><and>&e;<term index='Mode'>12</term></and></not>",
         }) {
        seeds.add("query", {query});
    }
    for (const char* config : {
             "<index_list><g tag='g'><index tag='s' type='string' unique='T' counts='1'/></g><index type='date'/>"
             "<index type='signed' size='4' fixed='-2' decimal=',' rle='y'><tag>x</tag></index></index_list>",
             "<range><index tag='Bid' type='unsigned' range='3'/></range>",
             "<store type='table' impl='NYSE'><!-- quotes --></store>",
             "<store delim=';'><?note x?><![CDATA[]]></store>",
             "<index type='unsigned' size='4' fixed='-20'/>",
             "<field tag='n' type='signed' min='-5' max='99999' "
             "value='1,234.5'><decimals>2</decimals><skip>,</skip></field>",
             "<field type='string' value='aaaa'/>",
         }) {
        seeds.add("config", {config});
    }
}

}  // namespace
}  // namespace Ombix::Fuzz

// The handler around the whole body turns an exception from any step into a message and exit code
// 1. A wrong number of arguments aborts in `require` instead.
int main(int argc, char** argv) try {
    using namespace Ombix::Fuzz;
    require(argc == 2);
    // Made absolute first, since the next call changes the current directory and a relative path
    // would then lead into the temporary one.
    Seeds seeds(std::filesystem::absolute(argv[1]));
    // The steps below write their scratch files to the current directory, and two of them read the
    // sound files that this call puts there.
    enterWorkDirectory();
    addLists(seeds);
    addQuotes(seeds);
    addStore(seeds, "orders");
    addStoreOfRuns(seeds);
    addTexts(seeds);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
