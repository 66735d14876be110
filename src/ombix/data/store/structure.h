#pragma once

// The shape of a record is the list of moves that walks it, cut into runs after each move that announces content.
// A run belongs to the kind on which it starts. Each page has a dictionary of each kind's runs, and a record holds
// only their numbers:
//
//   dictionary   runs - 1:var | for each run:  moves - 1:var | for each move:  code / 2:2 bits | value:var
//
// The low bit of a code is not stored: it is set in the last move of a run and in no other.

#include <compare>
#include <map>
#include <span>
#include <vector>

#include "ombix/util/file_bit_stream.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

enum StructureCode : unsigned {
    SC_DOWN = 0,  ///< the value is the child's id
    SC_DOWN_CONTENT = 1,
    SC_NEXT = 2,  ///< the value is the sibling's id
    SC_NEXT_CONTENT = 3,
    SC_UP = 4,  ///< the value is the number of levels - 1
    SC_UP_CONTENT = 5,
    SC_END_RECORD = 7
};

struct structureNode {
    /// Set in the codes that announce content, and in the end of a record.
    static constexpr unsigned kEndsRun = 1;

    [[nodiscard]] bool endsRun() const { return (code & kEndsRun) != 0; }
    auto operator<=>(const structureNode&) const = default;  // NOLINT(modernize-use-nullptr)

    unsigned code = 0;
    unsigned value = 0;
};

/// Collects the runs of one kind for one page: `add` for each move, `writeDictionary` once, `writeRunId` for each run.
class structureBuilder {
public:
    /// A move up is merged with one that comes right before it.
    void add(structureNode move);
    [[nodiscard]] bool isEmpty() const { return runs_.empty(); }
    bool writeDictionary(MemBitStream* stream);
    bool writeRunId(MemBitStream* stream);
    void reset();

private:
    using sequence = std::vector<structureNode>;

    sequence open_;
    std::map<sequence, unsigned> seqs_;  ///< the distinct runs; their order gives them their numbers
    std::vector<const unsigned*> runs_;  ///< the number of each run, once `writeDictionary` has filled it in
    std::size_t written_ = 0;
};

/// The dictionary of one kind in one page, for reading. Damage throws `File_Corrupt`.
class structureStore {
public:
    void readDictionary(FileBitStream* stream);
    void clear();
    [[nodiscard]] bool isEmpty() const { return runEnds_.empty(); }
    /// Reads a run's number and gives its moves, which last as long as this dictionary.
    [[nodiscard]] std::span<const structureNode> readRun(FileBitStream* stream) const;

private:
    std::vector<structureNode> moves_;
    std::vector<std::size_t> runEnds_;
};

}  // namespace Ombix
