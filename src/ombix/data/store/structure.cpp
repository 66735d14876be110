/*
 * Packs the moves of records into numbered runs and unpacks them again. On the writing side, moves
 * gather in an open run, equal finished runs share one dictionary entry, and the runs are then
 * written as numbers in the order they were added. On the reading side, the dictionary becomes one
 * flat list of moves with the end of each run.
 */
#include "ombix/data/store/structure.h"

#include "ombix/data/compress/checked_bits.h"

namespace Ombix {

namespace {

constexpr unsigned kCodeBits = 2;

structureNode readMove(FileBitStream* stream, bool endsRun) {
    // A stored 3 becomes 7, the end of a record, in the last place of a run; elsewhere it becomes
    // 6, which is refused.
    const unsigned code = 2 * readField(stream, kCodeBits) + (endsRun ? structureNode::kEndsRun : 0);
    const unsigned value = readVarUpTo(stream);
    checkSound(code <= SC_UP_CONTENT || (code == SC_END_RECORD && value == 0), stream->getFile());
    return {code, value};
}

}  // namespace

void structureBuilder::add(structureNode move) {
    if ((move.code == SC_UP || move.code == SC_UP_CONTENT) && !open_.empty() && open_.back().code == SC_UP) {
        // Values are levels - 1, so going up 1 level (0) and then 2 (1) gives 0 + 1 + 1 = 2, which
        // is 3 levels. The later code wins, so the merged move can end the run.
        open_.back() = {move.code, open_.back().value + move.value + 1};
    } else {
        open_.push_back(move);
    }
    if (move.endsRun()) {
        // Pointers to map values survive later insertions, so the number can be filled in
        // afterwards.
        runs_.push_back(&seqs_[open_]);
        open_.clear();
    }
}

bool structureBuilder::writeDictionary(MemBitStream* stream) {
    written_ = 0;
    bool written = isEmpty() || stream->addVar(std::uint64_t{seqs_.size() - 1});
    unsigned nextNumber = 0;
    for (auto& [run, number] : seqs_) {
        number = nextNumber++;
        written = written && stream->addVar(std::uint64_t{run.size() - 1});
        for (const structureNode& move : run) {
            written = written && stream->addBits(kCodeBits, move.code / 2) && stream->addVar(move.value);
        }
    }
    return written;
}

// Needs `writeDictionary` first, which sets the numbers and rewinds `written_`, and one call at
// most for each finished run.
bool structureBuilder::writeRunId(MemBitStream* stream) {
    return stream->addBits(indexBits(seqs_.size()), *runs_[written_++]);
}

void structureBuilder::reset() {
    open_.clear();
    seqs_.clear();
    runs_.clear();
}

void structureStore::readDictionary(FileBitStream* stream) {
    clear();
    const unsigned lastRun = readCount(stream, kCodeBits);
    // The stored count is one less than the number of runs, hence `<=`.
    while (runEnds_.size() <= lastRun) {
        for (unsigned further = readCount(stream, kCodeBits); further > 0; --further) {
            moves_.push_back(readMove(stream, false));
        }
        moves_.push_back(readMove(stream, true));
        runEnds_.push_back(moves_.size());
    }
}

void structureStore::clear() {
    moves_.clear();
    runEnds_.clear();
}

std::span<const structureNode> structureStore::readRun(FileBitStream* stream) const {
    const unsigned number = readIndex(stream, runEnds_.size());
    const std::size_t start = number > 0 ? runEnds_[number - 1] : 0;
    return {moves_.data() + start, runEnds_[number] - start};
}

}  // namespace Ombix
