/*
 * Packs bit fields and variable-length integers into bytes, lowest bit first, and reads them back.
 * Composite codes are written with addBits and read through peek and get_ubits64, all at
 * position_, which stays within getBitLen(). Writers first ask makeRoom, which can grow a vector
 * but not a fixed buffer. As the position is shared, reading back what was written takes a seek
 * first.
 */
#include "ombix/util/mem_bit_stream.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace Ombix {

namespace {

/// Positions are 32-bit numbers of bits.
constexpr std::size_t kMaxBytes = ~0U / 8;

/// Fields longer than one load or store can carry go in two pieces, the first this long.
constexpr unsigned kPieceBits = 32;

/// What a piece of nothing but ones adds to a tri-int.
constexpr unsigned kTriIntPerPiece = kPieceBits / 2 * 3;

template <class T>
void readBack(MemBitStream& stream, T step, T end, const char* name) {
    stream.seek(0);
    for (T value = 0; value < end; value += step) {
        if (stream.getVar<T>() != value) {
            std::printf("MemBitStream %s %" PRIu64 " failed\n", name, static_cast<std::uint64_t>(value));
        }
    }
}

template <class T>
void testOne(T step, unsigned count) {
    MemBitStream stream;
    const T end = step * static_cast<T>(count);
    for (T value = 0; value < end; value += step) {
        stream.addVar(value);
    }
    readBack(stream, step, end, "testOne");
}

template <class T>
void testOneFixed(unsigned bytes, T step) {
    std::vector<unsigned char> buffer(bytes);
    MemBitStream stream(buffer.data(), bytes);
    T refused = 0;
    // The value that no longer fits may have left its tri-int behind, so readBack stops just
    // before it.
    while (stream.addVar(refused)) {
        refused += step;
    }
    readBack(stream, step, refused, "testOneFixed");
}

}  // namespace

MemBitStream::Corrupt::Corrupt(std::uint64_t bitPos) : Exception("BitStream corrupt at pos \"%1\".") {
    addParam(QString::number(bitPos));
}

MemBitStream::MemBitStream(std::vector<unsigned char>* v) : vector_(v) {
    if (v) {
        attach(v->data(), v->size());
    } else {
        vector_ = &ownVector_;
        grow();
    }
}

void MemBitStream::attach(unsigned char* buf, std::size_t bytes) {
    buffer_ = buf;
    // The cap keeps 8 * byteLength_ within 32 bits: 536870911 bytes make 4294967288 bits.
    byteLength_ = static_cast<unsigned>(std::min(bytes, kMaxBytes));
}

void MemBitStream::setBuf(unsigned char* buf, unsigned bytes) {
    vector_ = nullptr;
    ownVector_ = std::vector<unsigned char>();
    attach(buf, bytes);
    seek(0);
}

void MemBitStream::clear() {
    std::fill_n(buffer_, byteLength_, 0);
    seek(0);
}

bool MemBitStream::seek(unsigned bit) {
    if (bit > getBitLen()) {
        return false;
    }
    position_ = bit;
    overrun_ = false;
    return true;
}

bool MemBitStream::grow() {
    if (!vector_ || byteLength_ == kMaxBytes) {
        return false;
    }
    // Both calls fill new bytes with zeros, as the OR-ing writers need. The storage may move,
    // hence the new attach.
    vector_->resize(vector_->size() + 7);
    vector_->resize(vector_->capacity());
    attach(vector_->data(), vector_->size());
    return true;
}

bool MemBitStream::makeRoom(unsigned bits) {
    // The subtraction cannot wrap, whereas position_ + bits could. One growth may add only 56
    // bits, so a 64-bit field can need two.
    while (bits > getBitLen() - position_) {
        if (!grow()) {
            return false;
        }
    }
    return true;
}

bool MemBitStream::addBits(unsigned n, std::uint64_t v) {
    if (!makeRoom(n)) {
        return false;
    }
    // Room for the whole field is already there, so the second piece cannot fail after the first
    // is written.
    if (n > kLoadedBits) {
        return addBits(kPieceBits, v) && addBits(n - kPieceBits, v >> kPieceBits);
    }
    unsigned char* byte = buffer_ + position_ / 8;
    // Writing 5 in 3 bits at position 13 merges 0xA0 into byte 1.
    std::uint64_t bits = (v & lowMask(n)) << (position_ % 8);
    if (hasWholeWord()) {
        bits |= loadAs<std::uint64_t>(byte);
        std::memcpy(byte, &bits, sizeof bits);
    } else {
        // A whole word would reach past the buffer here. The loop ends after the last byte with a
        // bit set, which lies inside the field.
        for (; bits != 0; bits >>= 8) {
            *byte++ |= static_cast<unsigned char>(bits);
        }
    }
    position_ += n;
    return true;
}

bool MemBitStream::addBits(unsigned n, std::int64_t v) {
    return n == 0 || (addBit(v < 0) && addBits(n - 1, magnitudeOf(v)));
}

bool MemBitStream::addBits(unsigned n, const unsigned char* bytes) {
    // 70 bits go as 32, 32 and 6. The last step loads only the bytes its bits need, so the
    // caller's data is not overread.
    for (; n > kPieceBits; n -= kPieceBits, bytes += kPieceBits / 8) {
        if (!addBits(kPieceBits, loadAs<std::uint32_t>(bytes))) {
            return false;
        }
    }
    return addBits(n, loadPartialWord(bytes, bytesForBits(n)));
}

bool MemBitStream::fillByte() {
    if (!makeRoom(1)) {
        return false;
    }
    // At position 13 this sets bits 5 to 7 of byte 1. A later write there cannot clear them.
    buffer_[position_ / 8] |= static_cast<unsigned char>(0xFF << (position_ % 8));
    return true;
}

bool MemBitStream::addTriInt(unsigned k) {
    // For k = 50, one piece of 32 ones stands for 48 and the code for 2 follows.
    for (; k >= kTriIntPerPiece; k -= kTriIntPerPiece) {
        if (!addBits(kPieceBits, ~0U)) {
            return false;
        }
    }
    const BitField code = encodeTriInt(k);
    return addBits(code.length, code.value);
}

bool MemBitStream::addVar(std::uint64_t v) {
    const unsigned k = varClass(v);
    return addTriInt(k) && addBits(2 * k, v - kVarBase[k]);
}

bool MemBitStream::addVar(std::int64_t v) {
    // The sign comes last, and only for nonzero values; getVar relies on that order.
    return addVar(magnitudeOf(v)) && (v == 0 || addBit(v < 0));
}

std::uint64_t MemBitStream::peek() const {
    const unsigned byte = position_ / 8;
    return loadPartialWord(buffer_ + byte, std::min(8U, byteLength_ - byte)) >> (position_ % 8);
}

std::uint64_t MemBitStream::get_ubits64(unsigned n) {
    if (n > 64 || n > getBitLen() - position_) {
        overrun_ = true;
        return 0;
    }
    if (n > kLoadedBits) {
        // This is a statement of its own because operands of | may be evaluated in either order,
        // and the low piece must be read first.
        const std::uint64_t low = get_ubits64(kPieceBits);
        return low | get_ubits64(n - kPieceBits) << kPieceBits;
    }
    const std::uint64_t value = peek() & lowMask(n);
    position_ += n;
    return value;
}

std::int64_t MemBitStream::get_bits64(unsigned n) {
    if (n == 0) {
        return 0;
    }
    const bool negative = getBit();
    return withSign(get_ubits64(n - 1), negative);
}

unsigned MemBitStream::getTriInt() {
    for (unsigned k = 0;; k += kTriIntPerPiece, position_ += kPieceBits) {
        const BitField code = decodeTriInt(peek() & lowMask(kPieceBits));
        // peek pads with zeros, so a code can look complete though it runs past the data.
        if (code.length > getBitLen() - position_) {
            position_ = getBitLen();
            return kNoTriInt;
        }
        if (code.length <= kPieceBits) {
            position_ += code.length;
            return k + static_cast<unsigned>(code.value);
        }
    }
}

std::uint64_t MemBitStream::get_var_by_parts(unsigned lastClass, bool* ok) {
    const unsigned k = getTriInt();
    if (ok) {
        // After kNoTriInt the position is at the end, so *ok becomes false.
        const bool hasPayload = k != 0 && k != kNoTriInt;
        *ok = hasPayload || !atEnd();
        if (!hasPayload) {
            return 0;
        }
    }
    // This must precede the use of k as an index. Without ok, kNoTriInt is caught here too.
    if (k > lastClass) {
        throw Corrupt(position_);
    }
    return kVarBase[k] + get_ubits64(2 * k);
}

void MemBitStream::test() {
    testOne<unsigned>(1, 1000);
    testOne<unsigned>(10000000, 400);
    testOne<int>(1, 1000);
    testOne<int>(-1, 1000);
    testOne<std::uint64_t>(1, 1000);
    testOne<std::uint64_t>(1000000000, 400);
    testOne<std::int64_t>(-1, 1000);
    testOneFixed<unsigned>(1000, 1);
    testOneFixed<unsigned>(1000, 1000000);
    testOneFixed<int>(1000, 1);
    testOneFixed<int>(1000, -1);
    testOneFixed<std::uint64_t>(1000, 1);
    testOneFixed<std::uint64_t>(1000, 1000000000);
    testOneFixed<std::int64_t>(1000, -1);
}

}  // namespace Ombix
