/*
 * Opens, creates, reads and fills the pair of files that hold an index list, and moves index
 * bodies from one pair to another. A writer calls `create`, then `writePrefix`, appends bodies to
 * `data`, and ends with `writeDescriptors`; a reader calls `open` and then `readInfo`. Both `File`
 * members keep a current position that these steps share, so each append lands where the last one
 * ended. Failures to open surface as `IndexList::cantOpen`, while damaged content and failed
 * writes of the prefix throw from the checks.
 */
#include "ombix/index/list_files.h"

#include <QFile>
#include <QFileInfo>

#include "ombix/index/index_list.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

// A stored character takes two bytes, so this is the byte limit that `readInfo` passes to
// `readString`, counted in UTF-16 units.
constexpr unsigned kMaxStoredUnits = Configuration::kMaxStoredBytes / 2;

void checkReadsBack(const Configuration& stored) {
    const String text = stored.toString();
    if (text.getLength() > kMaxStoredUnits) {
        throw Bounds_Error(text.getLength(), kMaxStoredUnits);
    }
    // Values set by a host may hold characters that XML cannot.
    [[maybe_unused]] const Configuration parsed(text);
}

}  // namespace

void ListFiles::openBoth(const String& infoPath, const String& dataPath, File::OpenMode mode,
                         const Configuration& cfg) {
    try {
        openOrThrow(info, infoPath, mode);
        openOrThrow(data, dataPath, mode);
    } catch (const Exception& cause) {
        throw IndexList::cantOpen(cfg, cause);
    }
}

void ListFiles::open(const Configuration& paths) {
    openBoth(paths.getValue("ii"), paths.getValue("id"), File::RandomRead, paths);
}

void ListFiles::create(const Configuration& paths, const Configuration& stored,
                       const std::vector<const ListFiles*>& sources) {
    const String infoPath = paths.getValue("ii");
    const String dataPath = paths.getValue("id");
    try {
        checkReadsBack(stored);
        for (const ListFiles* source : sources) {
            for (const String& path : {infoPath, dataPath}) {
                if (source->info.isAt(path) || source->data.isAt(path)) {
                    throw File_Cant_Open(path, File::SequentialWriteNew);
                }
            }
        }
        // A trial in a mode that keeps what they hold. What the trial makes goes again if the other cannot be opened:
        // where it lies, so that a host's link that led there stays.
        std::vector<std::pair<File*, QString>> made;
        // The information file is tried first. If the data file then fails, an information file
        // that this loop made is removed, but one that existed before stays with its content.
        for (const auto& [file, path] : {std::pair(&info, infoPath), {&data, dataPath}}) {
            const bool existed = file->getLength(path) != File::errorPosition;
            if (!file->open(path, File::SequentialWrite)) {
                for (const auto& [trial, where] : made) {
                    // Removed only while the path still leads to the file that was opened.
                    if (trial->isAt(where)) {
                        QFile::remove(where);
                    }
                    trial->close();
                }
                throw File_Cant_Open(path, File::SequentialWriteNew);
            }
            if (!existed) {
                made.emplace_back(file, QFileInfo(path).canonicalFilePath());
            }
        }
    } catch (const Exception& cause) {
        throw IndexList::cantOpen(paths, cause);
    }
    openBoth(infoPath, dataPath, File::SequentialWriteNew, paths);
}

ListInfo ListFiles::readInfo() {
    const auto headerPos = readOrThrow<std::uint32_t>(&info);
    ListInfo stored{info.readString(false, Configuration::kMaxStoredBytes), 0, {}};
    // The header may start after the end of the configuration but not inside it, hence the
    // comparison with the position that reading the string left.
    checkSound(!!stored.config && headerPos >= info.getPos() && info.seek(headerPos), &info);
    stored.recordCount = readOrThrow<indexListHeader>(&info).recordCount;
    checkSound(stored.recordCount <= kMaxRecordCount, &info);

    // A descriptor that was written in part does not count.
    for (const std::uint64_t length = lengthOrThrow(&info); info.getPos() + sizeof(indexDesc) <= length;) {
        stored.descriptors.push_back(readOrThrow<indexDesc>(&info));
    }
    return stored;
}

void ListFiles::writePrefix(const Configuration& stored, std::uint64_t recordCount) {
    const String text = stored.toString();
    // Eight bytes cover this number and the string record's own prefix; a text of 100 units puts
    // the header at 208.
    const std::uint32_t headerPos = 2 * sizeof(std::uint32_t) + sizeof(char16_t) * text.getLength();
    checkWritten(
        info.write(headerPos) && info.writeString(text) && info.write(indexListHeader{.recordCount = recordCount}),
        &info);
}

const File* ListFiles::writeDescriptors(const std::vector<indexDesc>& descriptors) {
    if (!data.flush()) {
        return &data;
    }
    for (const indexDesc& descriptor : descriptors) {
        if (!info.write(descriptor)) {
            return &info;
        }
    }
    return info.flush() ? nullptr : &info;
}

bool ListFiles::canCopyBody(const indexDesc& descriptor) {
    if (!descriptor.hasBody()) {
        return true;
    }
    const std::uint64_t length = lengthOrThrow(&data);
    // Subtracting avoids a sum that could wrap: with 1000 bytes in the file, offset 900 and length
    // 200 fail, since 200 exceeds 100.
    if (descriptor.offset > length || descriptor.length > length - descriptor.offset) {
        return false;
    }
    // Unless the body lies wholly in what is copied, the copy would take its neighbours' bytes for its own.
    indexTrailer trailer;
    trailer.readIndexTrailer(&data, descriptor.value);
    checkSound(trailer.base >= descriptor.offset && data.getPos() <= descriptor.offset + descriptor.length, &data);
    return true;
}

// The trailer keeps its distance from the start of the body. A body at 500 with its trailer at
// 740, appended at 120, gets the value 360. A mark instead of a position is carried over
// unchanged, with length 0.
bool ListFiles::copyBody(indexDesc& descriptor, ListFiles& target) {
    const indexDesc original = descriptor;
    descriptor = {target.data.getPos(), original.value, 0};
    if (!original.hasBody()) {
        return true;
    }
    descriptor.value = descriptor.offset + (original.value - original.offset);
    descriptor.length = original.length;
    return data.seek(original.offset) && data.copy(&target.data, original.length);
}

}  // namespace Ombix
