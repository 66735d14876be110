#pragma once

#include <type_traits>

#include "ombix/util/file.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

/// Reads bit fields and the codes of var_int.h from a window of a file, straight out of the file's buffer.
///
/// After each read the file stands on the byte that holds the next bit. Others may move it between reads.
class OMBIX_EXPORT FileBitStream {
public:
    FileBitStream() = default;
    FileBitStream(const FileBitStream&) = default;
    FileBitStream& operator=(const FileBitStream&) = default;
    virtual ~FileBitStream();

    /// Opens the window on `f`, which must outlive the reads. A `startBit` of all ones is the file's position, and a
    /// `bitLen` of 0 reaches to the end of the file.
    bool setFile(File* f, std::uint64_t startBit, std::uint64_t bitLen);
    /// Moves the window within the same file; here a `bitLen` of 0 is an empty window.
    void setWindow(std::uint64_t startBit, std::uint64_t bitLen) {
        startBit_ = position_ = startBit;
        endBit_ = startBit + bitLen;
    }

    [[nodiscard]] File* getFile() const { return file_; }
    [[nodiscard]] std::uint64_t getBitPos() const { return position_ - startBit_; }
    [[nodiscard]] std::uint64_t getFileBitPos() const { return position_; }
    [[nodiscard]] std::uint64_t getBitLen() const { return endBit_ - startBit_; }
    [[nodiscard]] std::uint64_t getByteLen() const { return getBitLen() / 8; }
    [[nodiscard]] std::uint64_t getBytePos() const { return bytesForBits(getBitPos()); }
    [[nodiscard]] std::uint64_t getFileBytePos() const { return bytesForBits(position_); }
    [[nodiscard]] bool atEnd() const { return position_ >= endBit_; }
    [[nodiscard]] std::uint64_t bitsLeft() const { return atEnd() ? 0 : endBit_ - position_; }

    /// Moves to a bit of the window, or to its end.
    bool seek(std::uint64_t bit);
    /// Moves up to the next byte boundary.
    void finishByte() { advance(static_cast<unsigned>(-position_ % 8)); }

    bool getBit() { return get_ubits64(1) != 0; }
    /// All ones, with the position at the end, if nothing but ones is left in the window. A run of 32 ones that
    /// ends before that throws `File_Corrupt`.
    unsigned getTriInt();

    /// A field of `n` bits, with a sign if T has one. It may reach beyond the window; beyond the file it throws
    /// `File_Cant_Read`.
    template <class T>
    T getBits(unsigned n) {
        return static_cast<T>(std::is_signed_v<T> ? static_cast<std::uint64_t>(get_bits64(n)) : get_ubits64(n));
    }

    /// A var-int, signed if T is. The end of the window throws `MemBitStream::Corrupt`, unless `ok` is given: then it
    /// reads as 0 with `*ok` false.
    template <class T>
    T getVar(bool* ok = nullptr) {
        const std::uint64_t magnitude = get_var_uint64(sizeof(T) == 4 ? kLastVarClass32 : kLastVarClass64, ok);
        return static_cast<T>(withSign(magnitude, std::is_signed_v<T> && magnitude != 0 && getBit()));
    }

private:
    /// The next bits and how many of them the file has, up to `kLoadedBits`.
    BitField peek() {
        if (const unsigned char* bytes = file_ ? file_->buffered(position_ / 8, 8) : nullptr) [[likely]] {
            return {loadBits(bytes, position_ % 8), kLoadedBits};
        }
        return peekThroughFile();
    }
    BitField peekThroughFile();

    void advance(unsigned bits) {
        position_ += bits;
        if (file_ && !file_->seekInBuffer(position_ / 8)) [[unlikely]] {
            file_->seek(position_ / 8);
        }
    }

    /// Moves to the end of the window, over what must be all ones.
    void skipFill();

    std::uint64_t get_ubits64(unsigned n) {
        const BitField next = peek();
        if (n > next.length) [[unlikely]] {
            return get_ubits_in_pieces(n);
        }
        advance(n);
        return next.value & lowMask(n);
    }
    std::uint64_t get_ubits_in_pieces(unsigned n);
    std::int64_t get_bits64(unsigned n);
    std::uint64_t get_var_uint64(unsigned lastClass, bool* ok);

    File* file_ = nullptr;
    // All three count from the start of the file.
    std::uint64_t startBit_ = 0;
    std::uint64_t endBit_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace Ombix
