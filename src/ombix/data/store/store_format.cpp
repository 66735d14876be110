/*
 * Turns the fixed parts of a record store into bytes and back: the header and page offsets of
 * "di", and the record lengths and kind paths within a page of "dd". `locatePage` needs a header
 * that has already been read and found sound. The paired writers and readers use the same field
 * widths and order, so they must change together.
 */
#include "ombix/data/store/store_format.h"

#include <algorithm>

#include "ombix/data/compress/checked_bits.h"
#include "ombix/data/xml.h"

namespace Ombix {

namespace {

// Sums the fields, 8 + 4 = 12 bytes, because `sizeof(StoreHeader)` may include padding that is not
// in the file.
constexpr unsigned kHeaderBytes = sizeof(StoreHeader::recordCount) + sizeof(StoreHeader::recordsPerPage);
constexpr unsigned kOffsetBytes = sizeof(std::uint64_t);
constexpr unsigned kLengthWidthBits = 8;
constexpr unsigned kMaxLengthWidth = 32;

/// Records may take no room at all, so the size of a page is no check on their number.
constexpr unsigned kMaxRecordsInPage = 65536;

bool writeAll(const std::vector<unsigned>& numbers, auto write) {
    return std::all_of(numbers.begin(), numbers.end(), write);
}

}  // namespace

void openStoreFile(File& file, const Configuration& config, const char* key, File::OpenMode mode) {
    const String path = config.getValue(key);
    if (!path) {
        throw XML_No_Value(key, config.toString());
    }
    openOrThrow(file, path, mode);
}

bool StoreHeader::read(File* di) {
    return di->seek(0) && di->read(recordCount) && di->read(recordsPerPage);
}

void StoreHeader::write(File* di) const {
    checkWritten(di->seek(0) && di->write(recordCount) && di->write(recordsPerPage), di);
}

// Zero is not a power of two, so the all-zero header of an unfinished store is refused here.
bool StoreHeader::isSound() const {
    return std::has_single_bit(recordsPerPage) && recordCount <= INT64_MAX;
}

// With 5000 records and 2048 a page, page 2 has 5000 - 4096 = 904 remaining and ends with the
// file. Page 1 has 2952, so it ends at the offset stored right after its own. `page` must begin
// within the records, or the unsigned subtraction wraps.
PageExtent locatePage(const StoreHeader& header, std::uint64_t page, File* di, const File* dd) {
    const std::uint64_t remaining = header.recordCount - page * header.recordsPerPage;
    const std::uint64_t dataLength = lengthOrThrow(dd);
    checkSound(page < lengthOrThrow(di) / kOffsetBytes && di->seek(kHeaderBytes + page * kOffsetBytes), di);

    PageExtent extent;
    extent.begin = readOrThrow<std::uint64_t>(di);
    extent.end = remaining > header.recordsPerPage ? readOrThrow<std::uint64_t>(di) : dataLength;
    extent.records = static_cast<unsigned>(std::min<std::uint64_t>(remaining, header.recordsPerPage));
    checkSound(extent.begin <= extent.end && extent.end <= dataLength && extent.records <= kMaxRecordsInPage, di);
    return extent;
}

// `lengths` must not be empty, because its largest element is dereferenced.
bool writeRecordLengths(MemBitStream* stream, const std::vector<unsigned>& lengths) {
    const unsigned width = bitsNeeded(*std::max_element(lengths.begin(), lengths.end()));
    return stream->addBits(kLengthWidthBits, width) &&
           writeAll(lengths, [=](unsigned length) { return stream->addBits(width, length); });
}

std::vector<std::uint64_t> readRecordStarts(FileBitStream* stream, unsigned records) {
    const unsigned width = readField(stream, kLengthWidthBits);
    checkSound(width <= kMaxLengthWidth, stream->getFile());
    // Running sums in 64 bits, as many 32-bit lengths can exceed 32 bits together. Lengths 3, 0
    // and 12 give 0, 3, 3 and 15.
    std::vector<std::uint64_t> starts(records + 1);
    for (unsigned i = 0; i < records; ++i) {
        starts[i + 1] = starts[i] + readField(stream, width);
    }
    return starts;
}

bool writeKindPath(MemBitStream* stream, const std::vector<unsigned>& path) {
    return stream->addVar(std::uint64_t{path.size()}) &&
           writeAll(path, [stream](unsigned id) { return stream->addVar(id); });
}

std::vector<unsigned> readKindPath(FileBitStream* stream) {
    std::vector<unsigned> path(readVarUpTo(stream, kMaxConfigurationDepth));
    std::generate(path.begin(), path.end(), [stream] { return readVarUpTo(stream); });
    return path;
}

}  // namespace Ombix
