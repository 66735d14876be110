#include "ombix/data/store/page_reader.h"

#include <algorithm>

namespace Ombix {

namespace {

// Reading a text again takes new room in the pool. A page is loaded afresh after this many times its content, and this
// many bits more, which keeps the cost of reloading small beside that of the reading.
constexpr unsigned kPassesBeforeReload = 4;
constexpr unsigned kExtraBitsBeforeReload = 1U << 23;

}  // namespace

void PageReader::load(std::uint64_t page, const PageExtent& extent, File* dd, const FindKind& findKind) {
    unload();
    checkSound(extent.begin < extent.end && stream_.setFile(dd, 8 * extent.begin, 8 * (extent.end - extent.begin)), dd);
    try {
        readSections(extent, findKind);
    } catch (const MemBitStream::Corrupt&) {
        throw File_Corrupt(dd);
    } catch (const File_Cant_Read&) {
        // A var-int that begins in the last page may end beyond the file.
        throw File_Corrupt(dd);
    }
    noteValuePositions();
    page_ = page;
}

void PageReader::limitMemory() {
    if (page_ && bitsRead_ > kPassesBeforeReload * recordStarts_.back() + kExtraBitsBeforeReload) {
        page_.reset();
    }
}

void PageReader::unload() {
    page_.reset();
    for (std_ct_info* kind : kinds_) {
        kind->structureDecoder.clear();
    }
    kinds_.clear();
    counting_.clear();
    valuePositions_.clear();
    bitsRead_ = reached_ = 0;
    pool_.swap(previousPool_);
    pool_.clear();
}

void PageReader::readSections(const PageExtent& extent, const FindKind& findKind) {
    const File* dd = stream_.getFile();
    recordStarts_ = readRecordStarts(&stream_, extent.records);
    stream_.finishByte();

    const std::uint64_t contentBits = 8 * bytesForBits(recordStarts_.back());
    checkSound(contentBits <= stream_.bitsLeft(), dd);
    contentStart_ = 8 * extent.end - contentBits;
    stream_.setWindow(stream_.getFileBitPos(), stream_.bitsLeft() - contentBits);

    // An entry is longer than a byte, and the padding shorter.
    for (std::vector<unsigned> previous; stream_.bitsLeft() >= 8;) {
        std::vector<unsigned> path = readKindPath(&stream_);
        std_ct_info* kind = findKind(path);
        checkSound(kind && previous < path, dd);
        readKindHeader(kind);
        previous = std::move(path);
    }
    checkSound(stream_.getFileBitPos() <= contentStart_, dd);
}

void PageReader::readKindHeader(std_ct_info* kind) {
    kinds_.push_back(kind);
    kind->structureDecoder.readDictionary(&stream_);
    if (kind->decoder) {
        checkSound(kind->decoder->readHeader(&stream_), stream_.getFile());
        if (kind->decoder->countsValues()) {
            counting_.push_back(kind->decoder.get());
        }
    }
}

void PageReader::noteValuePositions() {
    valuePositions_.resize((reached_ + 1) * counting_.size());
    std::transform(counting_.rbegin(), counting_.rend(), valuePositions_.rbegin(),
                   [](const decode* decoder) { return decoder->getValuePos(); });
    ++reached_;
}

unsigned PageReader::nearestReachable(unsigned index) const {
    return counting_.empty() ? index : std::min(index, reached_ - 1);
}

void PageReader::beginRecord(unsigned index) {
    record_ = index;
    stream_.setWindow(contentStart_ + recordStarts_[index], recordStarts_[index + 1] - recordStarts_[index]);
    bitsRead_ += stream_.getBitLen();
    lastRunBit_ = runsAtThatBit_ = 0;
    for (std::size_t i = 0; i < counting_.size(); ++i) {
        counting_[i]->seekValue(valuePositions_[index * counting_.size() + i]);
    }
}

std::span<const structureNode> PageReader::readRun(const std_ct_info& owner) {
    // A walk that comes back to a kind without having read a bit would go round for ever.
    if (stream_.getBitPos() != lastRunBit_) {
        lastRunBit_ = stream_.getBitPos();
        runsAtThatBit_ = 0;
    }
    checkSound(++runsAtThatBit_ <= kinds_.size(), stream_.getFile());
    return owner.structureDecoder.readRun(&stream_);
}

const decode* PageReader::readValue(const std_ct_info& kind) {
    checkSound(!kind.structureDecoder.isEmpty(), stream_.getFile());
    if (kind.decoder) {
        kind.decoder->readNext(&stream_);
    }
    return kind.decoder.get();
}

void PageReader::endRecord() {
    checkSound(stream_.atEnd(), stream_.getFile());
    if (record_ + 1 == reached_) {
        noteValuePositions();
    }
}

}  // namespace Ombix
