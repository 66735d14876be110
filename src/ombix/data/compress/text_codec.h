#pragma once

// A text column. Bytes are written as their rank in the page's character set, and a string that occurs more than once
// is spelled only in the header:
//
//   header    KW:var | LW:var | C:var | C gaps between the set's bytes:var | S:var | S shared strings, spelled
//   record    values - 1:KW bits | for each value:  1 | index of a shared string   or   0 | the string, spelled
//   spelled   length - 1:LW bits | the index of each byte in the set
//
// The encoder writes one value a record, and numbers the shared strings in the order of its hash table's slots.

#include <algorithm>
#include <array>
#include <bitset>

#include "ombix/data/compress/codec.h"
#include "ombix/util/byte_pool.h"
#include "ombix/util/fnv_hash.h"
#include "ombix/util/hash_table.h"

namespace Ombix {

/// With a character set of one byte, a string of any length takes no room in the file, so the file's size is no check
/// on its length. Longer strings than this get a second byte in their set.
inline constexpr unsigned kMaxFillerLength = 1U << 24;

template <class Char>
class encodeString;
template <class Char>
class decodeString;

template <>
class encodeString<unsigned char> final : public encode {
public:
    encodeString(const Configuration& field, BytePool* pool) : encode(field), pool_(pool) {}

    [[nodiscard]] unsigned estimateBits() const override;
    bool writeHeader(MemBitStream* stream) override;
    bool writeNext(MemBitStream* stream) override;
    void reset() override;
    [[nodiscard]] bool isEmpty() const override { return values_.empty(); }
    bool add(const char* bytes, unsigned length) override;
    [[nodiscard]] Ref<unsigned char> lastRecorded() const override { return distinct_[values_.back()].bytes; }

private:
    /// A distinct string of the page.
    struct stringCode {
        Ref<unsigned char> bytes;
        unsigned count = 0;
        unsigned code = 0;  ///< among the shared strings
    };

    struct Slot {
        struct Hashing {
            static std::uint32_t hash(const Slot& slot) { return fnvHash({slot.bytes.data, slot.bytes.length}); }
            static bool equal(const Slot& a, const Slot& b) {
                return std::equal(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
            }
        };

        [[nodiscard]] bool isEmpty() const { return !bytes.data; }

        Ref<unsigned char> bytes;
        unsigned index = 0;  ///< into `distinct_`
    };

    unsigned addDistinct(Ref<unsigned char> bytes);
    [[nodiscard]] std::vector<unsigned> charsetGaps() const;
    bool writeCharset(MemBitStream* stream);
    bool writeSharedStrings(MemBitStream* stream);
    bool spell(MemBitStream* stream, Ref<unsigned char> bytes) const;

    BytePool* pool_;
    HashTable<Slot> table_;
    std::vector<stringCode> distinct_;
    std::vector<unsigned> values_;  ///< as indexes into `distinct_`
    std::bitset<256> charset_;
    unsigned maxLength_ = 0;

    // Fixed by `writeHeader`.
    std::array<unsigned char, 256> charCodes_{};
    unsigned charWidth_ = 0;
    unsigned sharedCodeWidth_ = 0;
    std::size_t written_ = 0;
};

/// Of a record with several values, the accessors give the first.
template <>
class decodeString<unsigned char> final : public decode {
public:
    decodeString(const Configuration& field, BytePool* pool) : decode(field), pool_(pool) {}

    bool readHeader(FileBitStream* stream) override;
    bool readNext(FileBitStream* stream) override;

    [[nodiscard]] Ref<unsigned char> getRef() const override { return current_; }
    [[nodiscard]] String getString() const override { return fromLatin1(current_); }
    void appendTo(std::vector<unsigned short>* text) const override;
    void appendTo(std::vector<char>* text) const override;

private:
    Ref<unsigned char> readValue(FileBitStream* stream);
    Ref<unsigned char> readSpelled(FileBitStream* stream);
    Ref<unsigned char> filler(unsigned length, const File* file);

    BytePool* pool_;
    unsigned countWidth_ = 0;
    unsigned lengthWidth_ = 0;
    std::vector<unsigned char> charset_;
    std::vector<Ref<unsigned char>> shared_;
    Ref<unsigned char> filler_;  ///< with a set of one byte, every string is a prefix of this one
    Ref<unsigned char> current_;
};

}  // namespace Ombix
