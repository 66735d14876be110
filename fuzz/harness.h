#pragma once

// What the fuzz targets share. A call may answer, or throw one of the library's exceptions with a message. Everything
// else is a finding: another exception, a sanitizer's report, an assertion, a hang, or answers that contradict.

#include <string>
#include <string_view>
#include <vector>

#include "ombix/index/index_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace Ombix::Fuzz {

/// Each target defines this. It runs in a directory that holds the sound files: "sound" is a quote table with its
/// index list, and "orders" a record store.
void fuzzOne(std::string_view input);

/// Parts an input that stands for several files.
inline constexpr std::string_view kSeparator = "~FILE~";
inline constexpr unsigned kSoundRows = 24;

/// Moves into a new temporary directory and writes the sound files there.
void enterWorkDirectory();
[[nodiscard]] Configuration soundTable();
[[nodiscard]] Configuration soundList();

/// At least `count` parts; those that the input lacks are empty.
[[nodiscard]] std::vector<std::string_view> split(std::string_view input, std::size_t count);
[[nodiscard]] std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
[[nodiscard]] String latin1(std::string_view text);

/// Aborts unless `holds`.
void require(bool holds);

/// False if `work` threw one of the library's exceptions.
template <class Work>
bool attempt(Work work) {
    try {
        work();
        return true;
    } catch (const Exception& error) {
        require(*error.what() != 0);
        return false;
    }
}

// These use an object in every way, within bounds that keep a run short, and go on after exceptions.
void use(RefListCursor list);
void use(const Index& index);
void use(const IndexList& list);
void use(TableCursor table);

/// Builds and writes the list that `config` describes. What is reported as written must then read back.
template <class Source>
void buildAndUse(const Configuration& config, Source source) {
    if (attempt([&] {
            IndexList list(config, true);
            list.build(&source);
            list.write();
        })) {
        const IndexList list(config, false);
        for (unsigned n = 0; n < list.getCount(); ++n) {
            const Index& index = list.openIndex(n);
            require(!index.begin() || index.begin().getRefList(index.end()).getCount() > 0);
        }
    }
}

}  // namespace Ombix::Fuzz
