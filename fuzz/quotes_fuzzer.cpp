// The input is a quote index file and the blocks of its data file, without the zeros that end them.

#include "harness.h"
#include "ombix/index/search.h"
#include "samples/quotes.h"

namespace Ombix::Fuzz {

void fuzzOne(std::string_view input) {
    constexpr std::size_t kBlockBytes = 65536;
    constexpr std::size_t kMaxBlocks = 4;
    constexpr std::uint64_t kMaxRowsToIndex = 500;

    const auto parts = split(input, 1);
    std::string blocks;
    // Part 0 is the index file, so the blocks count from 1.
    for (std::size_t block = 1; block < parts.size() && block <= kMaxBlocks; ++block) {
        // Growing to a multiple of the block size pads a short part with zeros and cuts a long
        // one. A second part of 300 bytes starts at 65536 and is filled up to 131072.
        blocks.append(parts[block]).resize(block * kBlockBytes);
    }
    writeFile("in.di", parts[0]);
    writeFile("in.dd", blocks);

    attempt([&] {
        TableCursor table(Samples::quoteStore("in.di", "in.dd"));
        use(table);
        // An attempt of its own, so that a search that throws does not keep the table from being
        // indexed below.
        attempt([&] {
            static const IndexList list(soundList(), false);
            Ombix_Result result = searchListTable(list, table, "<all index='Symbol'/>", 0, kMaxRowsToIndex);
            Ombix_Result_Destroy(&result);
        });
        if (table.getRowCount() <= kMaxRowsToIndex) {
            static const Configuration config = Samples::quoteIndexList("out.ii", "out.id");
            buildAndUse(config, table);
        }
    });
}

}  // namespace Ombix::Fuzz
