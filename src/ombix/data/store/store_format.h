#pragma once

// The three files of a record store. docs/formats/record-store.md has the details.
//
//   dt   the class tree
//   di   records:u64 | records per page:u32 | the offset of each page in dd:u64
//   dd   pages, each of three sections that are filled up to whole bytes:
//
//        lengths   w:8 bits | the bits that each record takes in the content:w bits
//        headers   for each kind that owns a run:  path | its dictionary of runs | its codec's header
//        content   for each run of each record:  its number | the value it announces
//
// Nothing marks the end of the headers. The content is found by counting back from the end of the page.

#include <vector>

#include "ombix/data/configuration.h"
#include "ombix/util/checked_io.h"
#include "ombix/util/file_bit_stream.h"

namespace Ombix {

/// Opens the file that the value `key` of `config` names. Throws `XML_No_Value` or `File_Cant_Open`.
void openStoreFile(File& file, const Configuration& config, const char* key, File::OpenMode mode);

/// The beginning of "di". It stays all zeros until the store is complete.
struct StoreHeader {
    /// False if the file is too short.
    bool read(File* di);
    void write(File* di) const;
    [[nodiscard]] bool isSound() const;

    std::uint64_t recordCount = 0;
    std::uint32_t recordsPerPage = 0;
};

/// Where a page lies in "dd", in bytes, and how many records it holds.
struct PageExtent {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    unsigned records = 0;
};

// The readers throw `File_Corrupt`; the writers answer false if the stream refuses.

[[nodiscard]] PageExtent locatePage(const StoreHeader& header, std::uint64_t page, File* di, const File* dd);

bool writeRecordLengths(MemBitStream* stream, const std::vector<unsigned>& lengths);
/// Gives the first bit of each record within the content, and then the end of the last.
[[nodiscard]] std::vector<std::uint64_t> readRecordStarts(FileBitStream* stream, unsigned records);

bool writeKindPath(MemBitStream* stream, const std::vector<unsigned>& path);
[[nodiscard]] std::vector<unsigned> readKindPath(FileBitStream* stream);

}  // namespace Ombix
