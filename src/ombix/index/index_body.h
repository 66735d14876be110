#pragma once

// An index on disk. It has no header: it is found by the position of its trailer. Little-endian.
//
//   | a reference list per term | paged dictionary | trailer |
//   ^ base                              ^ dictPos  ^ trailerPos
//
//   trailer    kind:u16 = 1 | flags:u16 (1 = rle, 2 = counts) | trailerPos - base:u64 | trailerPos - dictPos:u32
//
// A term's first target is where its list ends, counted from base; the list starts where the one before it ends. With
// counts, a second target is the number of its references. An index without terms has no body at all.

#include "ombix/index/dict/dict_writer.h"
#include "ombix/index/index.h"
#include "ombix/index/reflist/ref_list_write.h"

namespace Ombix {

/// What stands for the trailer position of an index that has no terms.
inline constexpr std::uint64_t kNoTerms = 0;
/// And of one that was not written.
inline constexpr std::uint64_t kNotWritten = ~std::uint64_t{0};

inline constexpr unsigned kListEndTarget = 0;
inline constexpr unsigned kCountTarget = 1;

struct indexTrailer {
    static constexpr unsigned kBytes = 16;

    // In both, a `pos` of all ones is the file's position. They throw `File_Cant_Write` and `File_Corrupt`.
    void writeIndexTrailer(File* file, std::uint64_t dictionaryPos, std::uint64_t pos) const;
    void readIndexTrailer(File* file, std::uint64_t pos);

    /// What the dictionary's writer and reader must be told about the targets.
    [[nodiscard]] std::vector<bool> targetsIncrease() const;

    unsigned kind = 1;
    bool rle = false;
    bool counts = false;
    std::uint64_t base = 0;
    std::uint64_t dictPos = 0;  ///< known once read
};

/// Writes a body at the file's position, term by term in ascending key order. Throws `File_Cant_Write`.
class writeATerm {
public:
    /// `format` gives the kind and the flags. `status` may be null.
    writeATerm(File* file, const internalCollator* collator, const indexTrailer& format, Index::writeStatus* status);

    [[nodiscard]] bool isRle() const { return trailer_.rle; }

    /// Writes a term's list and enters the term. False if `status` wants the body abandoned.
    bool doThis(const RefList_Write& term);
    /// The same for a term whose list the caller has just put into the file.
    bool enterTerm(const Key& key, std::uint64_t count);

    /// Writes the dictionary alone, and returns its position or `kNoTerms`.
    std::uint64_t finishDictionary() { return dict_.finish(); }
    /// Writes the dictionary and the trailer, and returns the trailer's position or `kNoTerms`.
    std::uint64_t finish();

private:
    File* file_;
    const internalCollator* collator_;
    indexTrailer trailer_;
    Index::writeStatus* status_;
    WDict dict_;
    std::vector<OffsetTarg> targets_;
    std::uint64_t termNumber_ = 0;
    std::uint64_t lastReported_ = 0;
};

}  // namespace Ombix
