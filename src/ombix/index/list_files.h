#pragma once

// The two files of an index list. The data file is index bodies back to back. The information file, little-endian:
//
//   headerPos:u32 | the list's configuration as a string record | indexListHeader | an indexDesc per index, to the end
//
// The descriptors are written last, when the bodies are on the disk. So a list whose writer failed or was killed either
// does not open or lacks indexes; it never describes a body that is not there.

#include <array>
#include <vector>

#include "ombix/data/configuration.h"
#include "ombix/index/index_body.h"

namespace Ombix {

struct indexListHeader {
    std::array<std::uint64_t, 2> reserved{};
    std::uint64_t recordCount = 0;
};
static_assert(sizeof(indexListHeader) == 24);

/// Where an index lies in the data file.
struct indexDesc {
    [[nodiscard]] bool hasBody() const { return value != kNoTerms && value != kNotWritten; }

    std::uint64_t offset = 0;
    std::uint64_t value = kNoTerms;  ///< the position of its trailer, or one of the two marks
    std::uint64_t length = 0;
};
static_assert(sizeof(indexDesc) == 24);

/// Builds number records in 32 bits.
inline constexpr std::uint64_t kMaxRecordCount = std::uint64_t{1} << 32;

/// What an information file holds.
struct ListInfo {
    Configuration config;
    std::uint64_t recordCount = 0;
    std::vector<indexDesc> descriptors;
};

class ListFiles {
public:
    // Both open the "ii" and "id" of `paths`, or throw `IndexList::cantOpen`.
    void open(const Configuration& paths);
    /// Empties no file unless both open, `stored`, the configuration that will be written, can be read back, and
    /// neither path leads to a file of `sources`.
    void create(const Configuration& paths, const Configuration& stored,
                const std::vector<const ListFiles*>& sources = {});

    /// Throws `File_Corrupt`, or `XML_Error` for the configuration.
    ListInfo readInfo();
    /// Writes all but the descriptors, or throws `File_Cant_Write`.
    void writePrefix(const Configuration& stored, std::uint64_t recordCount);
    /// Completes both files. Returns the one that could not be completed, or null.
    const File* writeDescriptors(const std::vector<indexDesc>& descriptors);

    /// Whether the data file has all that `descriptor` names. Throws `File_Corrupt` if the body reaches beyond that.
    [[nodiscard]] bool canCopyBody(const indexDesc& descriptor);
    /// Appends such a body to the data file of `target`, and makes `descriptor` describe the copy. False if that fails.
    bool copyBody(indexDesc& descriptor, ListFiles& target);

    File info;
    File data;

private:
    void openBoth(const String& infoPath, const String& dataPath, File::OpenMode mode, const Configuration& cfg);
};

}  // namespace Ombix
