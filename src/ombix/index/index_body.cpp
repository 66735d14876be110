/*
 * Writes an index's body term by term and closes it with a trailer that a reader can start from.
 * Each term's list goes into the file first and its end becomes the term's target in the
 * dictionary, so nothing else may be written between terms. The trailer stores distances back from
 * itself, from which reading recovers absolute positions.
 */
#include "ombix/index/index_body.h"

#include <limits>

#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

constexpr std::uint16_t kRleFlag = 1;
constexpr std::uint16_t kCountsFlag = 2;

}  // namespace

void indexTrailer::writeIndexTrailer(File* file, std::uint64_t dictionaryPos, std::uint64_t pos) const {
    if (pos == File::errorPosition) {
        pos = file->getPos();
    }
    const std::uint16_t flags = (rle ? kRleFlag : 0) | (counts ? kCountsFlag : 0);
    // The distance is tested first, so one of 4 GiB or more throws before the trailer is begun
    // instead of being cut to 32 bits.
    checkWritten(pos - dictionaryPos <= std::numeric_limits<std::uint32_t>::max() && file->seek(pos) &&
                     file->write(static_cast<std::uint16_t>(kind)) && file->write(flags) && file->write(pos - base) &&
                     file->write(static_cast<std::uint32_t>(pos - dictionaryPos)) && file->drain(),
                 file);
}

void indexTrailer::readIndexTrailer(File* file, std::uint64_t pos) {
    if (pos == File::errorPosition) {
        pos = file->getPos();
    }
    checkSound(file->seek(pos), file);
    kind = readOrThrow<std::uint16_t>(file);
    const auto flags = readOrThrow<std::uint16_t>(file);
    const auto backToBase = readOrThrow<std::uint64_t>(file);
    const auto backToDictionary = readOrThrow<std::uint32_t>(file);
    // Keeps the subtractions below from wrapping: at pos 1000, distances of 900 and 200 give base
    // 100 and dictPos 800.
    checkSound(backToDictionary <= backToBase && backToBase <= pos, file);

    rle = (flags & kRleFlag) != 0;
    counts = (flags & kCountsFlag) != 0;
    base = pos - backToBase;
    dictPos = pos - backToDictionary;
}

// List ends never fall from one term to the next, but counts can, hence the false.
std::vector<bool> indexTrailer::targetsIncrease() const {
    return counts ? std::vector{true, false} : std::vector{true};
}

writeATerm::writeATerm(File* file, const internalCollator* collator, const indexTrailer& format,
                       Index::writeStatus* status)
    : file_(file),
      collator_(collator),
      trailer_{.kind = format.kind, .rle = format.rle, .counts = format.counts, .base = file->getPos()},
      status_(status),
      dict_(collator, file, format.targetsIncrease()),
      targets_(format.targetsIncrease().size()) {}

bool writeATerm::doThis(const RefList_Write& term) {
    term.write(file_, trailer_.rle);
    return enterTerm(term.getKey(), term.getCount());
}

bool writeATerm::enterTerm(const Key& key, std::uint64_t count) {
    const std::uint64_t listEnd = file_->getPos() - trailer_.base;
    // With an interval of 1000, list ends at 900, 1500 and 2400 bring a report only at 1500. A
    // refusal leaves the term's list in the file but not in the dictionary.
    if (status_ && listEnd - lastReported_ > status_->interval) {
        lastReported_ = listEnd;
        if (!status_->onProgress(termNumber_, collator_->keyToString(key), listEnd)) {
            return false;
        }
    }
    targets_[kListEndTarget] = listEnd;
    if (trailer_.counts) {
        targets_[kCountTarget] = count;
    }
    dict_.add(key, targets_);
    ++termNumber_;
    return true;
}

std::uint64_t writeATerm::finish() {
    const std::uint64_t dictPos = finishDictionary();
    if (dictPos == kNoTerms) {
        return kNoTerms;
    }
    const std::uint64_t trailerPos = file_->getPos();
    trailer_.writeIndexTrailer(file_, dictPos, trailerPos);
    return trailerPos;
}

}  // namespace Ombix
