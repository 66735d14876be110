/*
 * Reads bit fields, lowest bit first, at `position_`, which counts bits from the start of the
 * file. A read peeks at the next bits and then advances; `peekThroughFile` steps in where the
 * buffer has fewer than 8 bytes from there on. A var-int is a class from `getTriInt` and then as
 * many bits as that class calls for.
 */
#include "ombix/util/file_bit_stream.h"

#include <algorithm>

#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

constexpr unsigned kPieceBits = 32;

}  // namespace

FileBitStream::~FileBitStream() = default;

bool FileBitStream::setFile(File* f, std::uint64_t startBit, std::uint64_t bitLen) {
    file_ = f;
    if (!f) {
        return false;
    }
    // Leaves an empty window in case the length cannot be had.
    setWindow(startBit == ~std::uint64_t{0} ? 8 * f->getPos() : startBit, 0);
    const std::uint64_t length = f->getLength();
    if (length == File::errorPosition) {
        return false;
    }
    // `~startBit_` is the room left above the start, so a huge `bitLen` cannot wrap. Starting at
    // bit 100 of a 10-byte file gives an empty window.
    endBit_ = bitLen ? startBit_ + std::min(bitLen, ~startBit_) : std::max(startBit_, 8 * length);
    return f->seek(startBit_ / 8);
}

bool FileBitStream::seek(std::uint64_t bit) {
    if (!file_ || bit > getBitLen() || !file_->seek((startBit_ + bit) / 8)) {
        return false;
    }
    position_ = startBit_ + bit;
    return true;
}

BitField FileBitStream::peekThroughFile() {
    if (!file_) {
        throw MemBitStream::Corrupt(position_);
    }
    std::uint64_t word = 0;
    const unsigned bytes = file_->seek(position_ / 8) ? file_->read(&word, sizeof word) : 0;
    file_->seek(position_ / 8);
    const auto offset = static_cast<unsigned>(position_ % 8);
    // With 3 bytes left and offset 5, 19 bits are valid.
    return {word >> offset, bytes == 0 ? 0 : std::min(8 * bytes - offset, kLoadedBits)};
}

std::uint64_t FileBitStream::get_ubits_in_pieces(unsigned n) {
    // So short a field fails only where the file ends inside it.
    if (n <= kLoadedBits) {
        throw File_Cant_Read(file_);
    }
    checkSound(n <= 64, file_);
    // Read in its own statement, as C++ leaves the order of the operands of `|` open and both
    // reads move the position.
    const std::uint64_t low = get_ubits64(kPieceBits);
    return low | get_ubits64(n - kPieceBits) << kPieceBits;
}

std::int64_t FileBitStream::get_bits64(unsigned n) {
    if (n == 0) {
        return 0;
    }
    const bool negative = getBit();
    return withSign(get_ubits64(n - 1), negative);
}

void FileBitStream::skipFill() {
    while (!atEnd()) {
        const BitField next = peek();
        const auto bits = static_cast<unsigned>(std::min<std::uint64_t>(next.length, bitsLeft()));
        // Zero bits mean that the file ends before the window.
        checkSound(bits > 0 && (~next.value & lowMask(bits)) == 0, file_);
        advance(bits);
    }
}

unsigned FileBitStream::getTriInt() {
    if (atEnd()) {
        return kNoTriInt;
    }
    const BitField next = peek();
    const unsigned ones = std::min(static_cast<unsigned>(std::countr_one(next.value)), next.length);
    if (ones >= bitsLeft() || ones >= kTooManyOnes) {
        skipFill();
        return kNoTriInt;
    }
    const BitField code = decodeTriInt(next.value);
    checkSound(code.length <= next.length, file_);
    advance(code.length);
    return static_cast<unsigned>(code.value);
}

std::uint64_t FileBitStream::get_var_uint64(unsigned lastClass, bool* ok) {
    const bool reachable = !file_ || file_->seekInBuffer(position_ / 8) || file_->seek(position_ / 8);
    if (!reachable && !ok) {
        throw File_Cant_Read(file_);
    }
    const unsigned k = reachable ? getTriInt() : kNoTriInt;
    if (ok) {
        *ok = k != kNoTriInt;
        if (!*ok) {
            return 0;
        }
    }
    // Also catches `kNoTriInt`, and must precede the indexing of `kVarBase`.
    if (k > lastClass) {
        throw MemBitStream::Corrupt(position_);
    }
    // Class 3 adds 6 bits, 0 to 63, to its base.
    return kVarBase[k] + get_ubits64(2 * k);
}

}  // namespace Ombix
