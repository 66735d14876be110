// The input is an index list's information file and its data file.

#include "harness.h"
#include "ombix/index/list_files.h"
#include "ombix/index/read_index.h"

namespace Ombix::Fuzz {

namespace {

/// A few bytes can stand for billions of references, which a merge would rightly take its time over.
constexpr std::uint64_t kMaxRecordsToMerge = 100000;

/// Only huge dictionaries are read page by page, unless one asks.
void walkPageByPage(const Configuration& config, File* data, const indexDesc& descriptor) {
    const ReadIndex index(config, data, descriptor.value, kMaxRecordCount, 0);
    for (Index::Iter term(index.begin()); !!term; term.move(7)) {
        const Index::Iter found(index.begin(term.getKey(), nullptr));
        require(found.diff(term) == 0);
    }
}

void mergeAndCopy(IndexList& list) {
    IndexList sound(soundList(), false);
    const Configuration target("<index_list ii='out.ii' id='out.id'/>");
    attempt([&] { IndexList::merge(target, {&list}); });
    attempt([&] { IndexList::merge(target, {&list, &list}); });
    attempt([&] {
        std::vector<Index> sources{sound.openIndex("Symbol"), list.openIndex(0)};
        File out;
        out.open("out.id", File::SequentialWriteNew);
        if (const std::uint64_t trailerPos = Index::merge(&out, sources)) {
            require(Index(sources[0].getConfig(), &out, trailerPos, kMaxRecordCount).getTermCount() > 0);
        }
    });
    attempt(
        [&] { list.range(String("<range ii='out.ii' id='out.id'><index tag='a' type='string' range='1'/></range>")); });
}

}  // namespace

void fuzzOne(std::string_view input) {
    const auto parts = split(input, 2);
    writeFile("in.ii", parts[0]);
    writeFile("in.id", parts[1]);
    const Configuration config("<index_list ii='in.ii' id='in.id'/>");
    attempt([&] {
        IndexList list(config, false);
        use(list);
        attempt([&] { use(list.eval("<and><gt index='a'><t/></gt><le index='b'><t>99</t></le></and>", kSoundRows)); });

        ListFiles files;
        files.open(config);
        const ListInfo info = files.readInfo();
        attempt([&] {
            walkPageByPage(list.getIndexConfig(0), &files.data,
                           info.descriptors.empty() ? indexDesc() : info.descriptors[0]);
        });
        if (info.recordCount <= kMaxRecordsToMerge) {
            mergeAndCopy(list);
        }
    });
}

}  // namespace Ombix::Fuzz
