// The input is the UTF-8 text of a query over the sound list.

#include "harness.h"
#include "ombix/index/search.h"

namespace Ombix::Fuzz {

void fuzzOne(std::string_view input) {
    static const IndexList list(soundList(), false);
    static TableCursor table(soundTable());
    const String query = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));

    attempt([&] {
        use(list.eval(query, input.size() % 2 == 0 ? kSoundRows / 2 : std::uint64_t{1} << 40));
        Ombix_Result result = searchListTable(list, table, query, 0, 0);
        require(result.count == list.eval(query, kSoundRows).getCount());
        Ombix_Result_Destroy(&result);
    });
    attempt([&] { use(list.openIndex("Time").eval(query, 0)); });
}

}  // namespace Ombix::Fuzz
