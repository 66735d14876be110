/*
 * Stores a page's strings by keeping one copy of each distinct one and writing bytes as ranks in
 * the page's character set. `add` fills `table_`, `distinct_` and `values_`, which refer to each
 * other by index. `writeHeader` then fixes the ranks, widths and shared codes with which
 * `writeNext` writes its records, so it has to run first. The decoder rebuilds the set and the
 * shared strings from the header, and hands out references to bytes in the pool.
 */
#include "ombix/data/compress/text_codec.h"

#include "ombix/data/compress/checked_bits.h"

namespace Ombix {

namespace {

using TextEncoder = encodeString<unsigned char>;
using TextDecoder = decodeString<unsigned char>;

constexpr unsigned kByteValues = 256;
constexpr unsigned kMaxFieldWidth = 32;

// The columns of a page share a pool. Besides the texts that the file spells out, even if they are read several times
// over, it may hold only so much that costs the file nothing.
constexpr std::uint64_t kPoolBytesPerFileByte = 64;
constexpr std::uint64_t kMaxFillerBytes = std::uint64_t{4} * kMaxFillerLength;

}  // namespace

bool TextEncoder::add(const char* bytes, unsigned length) {
    if (length > 0) {
        const Ref<unsigned char> value(reinterpret_cast<const unsigned char*>(bytes), length);
        // The lookup uses the caller's bytes, and only a new string is copied. `known` is not read
        // again after `addDistinct` inserts, so it does not matter if that moves the slots.
        const Slot& known = table_.find({value});
        values_.push_back(known.isEmpty() ? addDistinct(value) : known.index);
        ++distinct_[values_.back()].count;
    }
    return true;
}

// Repeats cannot change the character set or the greatest length, so both are updated here alone.
// The count starts at 0, and `add` raises it.
unsigned TextEncoder::addDistinct(Ref<unsigned char> bytes) {
    const Slot slot{pool_->copy(bytes), static_cast<unsigned>(distinct_.size())};
    distinct_.push_back({slot.bytes});
    table_.insert(slot);
    maxLength_ = std::max(maxLength_, bytes.length);
    for (const unsigned char byte : bytes) {
        charset_.set(byte);
    }
    return slot.index;
}

void TextEncoder::reset() {
    table_ = HashTable<Slot>();
    distinct_.clear();
    values_.clear();
    charset_.reset();
    maxLength_ = 0;
}

// A gap is the number of bytes skipped since the last member. The set of 97 and 99 gives 97 and 1.
std::vector<unsigned> TextEncoder::charsetGaps() const {
    std::vector<unsigned> gaps;
    for (unsigned byte = 0, expected = 0; byte < kByteValues; ++byte) {
        if (charset_[byte]) {
            gaps.push_back(byte - expected);
            expected = byte + 1;
        }
    }
    return gaps;
}

unsigned TextEncoder::estimateBits() const {
    const unsigned lengthWidth = indexBits(maxLength_);
    const unsigned charWidth = indexBits(charset_.count());
    unsigned bits = 0;
    for (const unsigned gap : charsetGaps()) {
        bits += MemBitStream::lenVar(gap);
    }
    for (const stringCode& string : distinct_) {
        // The shared strings are not numbered before `writeHeader`, so the width of an index is
        // taken from all the distinct ones, which are at least as many.
        const unsigned occurrence = 1 + (string.count > 1 ? indexBits(distinct_.size()) : lengthWidth);
        bits += lengthWidth + string.bytes.length * charWidth + string.count * occurrence;
    }
    return bits;
}

bool TextEncoder::writeHeader(MemBitStream* stream) {
    written_ = 0;
    // A width of 0 bits says that a record has no values after its first.
    constexpr unsigned kCountWidth = 0;
    return stream->addVar(kCountWidth) && stream->addVar(indexBits(maxLength_)) && writeCharset(stream) &&
           writeSharedStrings(stream);
}

bool TextEncoder::writeCharset(MemBitStream* stream) {
    // The second byte occurs in no string. It is there to make the decoder see characters that
    // take room, since it refuses longer strings from a set of one byte.
    if (charset_.count() == 1 && maxLength_ > kMaxFillerLength) {
        charset_.set(charset_[0] ? 1 : 0);
    }
    charWidth_ = indexBits(charset_.count());
    // `code` counts the members below `byte`: with 97 and 99 in the set, 97 gets 0 and 99 gets 1.
    // Bytes outside the set get a number too, but no string contains them.
    for (unsigned byte = 0, code = 0; byte < kByteValues; code += charset_[byte++]) {
        charCodes_[byte] = static_cast<unsigned char>(code);
    }
    const std::vector<unsigned> gaps = charsetGaps();
    return stream->addVar(std::uint64_t{gaps.size()}) &&
           std::all_of(gaps.begin(), gaps.end(), [stream](unsigned gap) { return stream->addVar(gap); });
}

// A string's code is its place in the order of spelling, which is how the decoder finds it.
// `spell` needs the ranks, so the character set must have been written.
bool TextEncoder::writeSharedStrings(MemBitStream* stream) {
    std::vector<Ref<unsigned char>> shared;
    for (const Slot& slot : table_.entries()) {
        if (!slot.isEmpty() && distinct_[slot.index].count > 1) {
            distinct_[slot.index].code = static_cast<unsigned>(shared.size());
            shared.push_back(slot.bytes);
        }
    }
    sharedCodeWidth_ = indexBits(shared.size());
    return stream->addVar(std::uint64_t{shared.size()}) &&
           std::all_of(shared.begin(), shared.end(), [&](Ref<unsigned char> bytes) { return spell(stream, bytes); });
}

// With the set a, b, c, the string "cab" becomes 2 for its length, then 2, 0, 1. `add` drops empty
// texts, so the length less 1 cannot wrap.
bool TextEncoder::spell(MemBitStream* stream, Ref<unsigned char> bytes) const {
    return stream->addBits(indexBits(maxLength_), bytes.length - 1) &&
           std::all_of(bytes.begin(), bytes.end(),
                       [&](unsigned char byte) { return stream->addBits(charWidth_, unsigned{charCodes_[byte]}); });
}

bool TextEncoder::writeNext(MemBitStream* stream) {
    if (written_ >= values_.size()) {
        return false;
    }
    const stringCode& string = distinct_[values_[written_++]];
    const bool isShared = string.count > 1;
    return stream->addBit(isShared) &&
           (isShared ? stream->addBits(sharedCodeWidth_, string.code) : spell(stream, string.bytes));
}

bool TextDecoder::readHeader(FileBitStream* stream) {
    // The old filler repeats the byte of the previous page's set, and must not serve this one.
    filler_ = current_ = {};
    countWidth_ = readVarUpTo(stream, kMaxFieldWidth);
    lengthWidth_ = readVarUpTo(stream, kMaxFieldWidth);

    charset_.resize(readVarUpTo(stream, kByteValues));
    unsigned expected = 0;
    for (unsigned char& byte : charset_) {
        expected += readVarUpTo(stream, kByteValues) + 1;
        // `expected` is one past the current byte, so the gaps 97 and 1 give 98 and 100, hence
        // bytes 97 and 99. The limit of 256 makes the cast below exact.
        checkSound(expected <= kByteValues, stream->getFile());
        byte = static_cast<unsigned char>(expected - 1);
    }

    // A spelled string takes at least its length field and one character.
    shared_.resize(readCount(stream, lengthWidth_ + indexBits(charset_.size())));
    for (Ref<unsigned char>& string : shared_) {
        string = readSpelled(stream);
    }
    return true;
}

bool TextDecoder::readNext(FileBitStream* stream) {
    unsigned further = readField(stream, countWidth_);
    current_ = readValue(stream);
    // The further values are dropped, but must be read to bring the stream to the next record.
    for (; further > 0; --further) {
        readValue(stream);
    }
    return true;
}

Ref<unsigned char> TextDecoder::readValue(FileBitStream* stream) {
    return readField(stream, 1) != 0 ? shared_[readIndex(stream, shared_.size())] : readSpelled(stream);
}

Ref<unsigned char> TextDecoder::readSpelled(FileBitStream* stream) {
    const unsigned length = readField(stream, lengthWidth_) + 1;
    const unsigned charWidth = indexBits(charset_.size());
    const bool fits =
        charWidth > 0 ? std::uint64_t{length} * charWidth <= stream->bitsLeft() : length <= kMaxFillerLength;
    // A length field of 32 one bits wraps to 0 when 1 is added, which the first condition catches.
    // The whole check stands before the allocation, so a length that the remaining bits cannot
    // spell reserves nothing.
    checkSound(length > 0 && fits && !charset_.empty(), stream->getFile());
    if (charWidth == 0) {
        return filler(length, stream->getFile());
    }
    unsigned char* bytes = pool_->alloc(length);
    std::generate_n(bytes, length, [&] {
        const auto code = stream->getBits<unsigned>(charWidth);
        // A set whose size is no power of two leaves codes without a byte, such as 3 in a set of
        // three.
        checkSound(code < charset_.size(), stream->getFile());
        return charset_[code];
    });
    return {bytes, length};
}

// Sizes are rounded up to powers of two, so a string of 5 bytes makes a filler of 8 that also
// serves lengths 6 to 8. Strings handed out before keep pointing at the older filler.
Ref<unsigned char> TextDecoder::filler(unsigned length, const File* file) {
    if (length > filler_.length) {
        const unsigned size = std::bit_ceil(length);
        // For a file of 1,000 bytes the limit is 67,108,864 + 64,000 bytes.
        checkSound(pool_->size() + size <= kMaxFillerBytes + kPoolBytesPerFileByte * lengthOrThrow(file), file);
        unsigned char* bytes = pool_->alloc(size);
        std::fill_n(bytes, size, charset_.front());
        filler_ = {bytes, size};
    }
    return {filler_.data, length};
}

// Widening byte by byte reads the string as Latin-1, in agreement with `getString`.
void TextDecoder::appendTo(std::vector<unsigned short>* text) const {
    text->insert(text->end(), current_.begin(), current_.end());
}

void TextDecoder::appendTo(std::vector<char>* text) const {
    text->insert(text->end(), current_.begin(), current_.end());
}

}  // namespace Ombix
