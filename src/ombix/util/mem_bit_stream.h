#pragma once

#include <type_traits>
#include <vector>

#include "ombix/base/exception.h"
#include "ombix/util/var_int.h"

namespace Ombix {

/// Writes and reads bit fields and the codes of var_int.h in memory. Both share one position.
///
/// Writing only sets bits, so a buffer must start out as zeros. A writer answers false when a fixed buffer is full;
/// the field that did not fit is not written, but the earlier fields of a composite code stay.
class OMBIX_EXPORT MemBitStream {
public:
    /// A var-int ran off the data, or has a class that no value has.
    class OMBIX_EXPORT Corrupt : public Exception {
    public:
        explicit Corrupt(std::uint64_t bitPos);
    };

    /// A stream over a caller's fixed buffer.
    MemBitStream(unsigned char* buf, unsigned bytes) { attach(buf, bytes); }
    /// A stream that grows `v` as it is written, or a vector of its own if `v` is null.
    explicit MemBitStream(std::vector<unsigned char>* v = nullptr);
    MemBitStream(const MemBitStream&) = delete;
    MemBitStream& operator=(const MemBitStream&) = delete;

    /// Switches to a caller's fixed buffer, at position 0.
    void setBuf(unsigned char* buf, unsigned bytes);
    /// Zeroes the buffer and returns to position 0.
    void clear();

    /// The first byte. It moves when a vector grows.
    [[nodiscard]] unsigned char* getBuf() const { return buffer_; }
    [[nodiscard]] unsigned getBitPos() const { return position_; }
    [[nodiscard]] unsigned getBitLen() const { return 8 * byteLength_; }
    /// The bytes touched so far.
    [[nodiscard]] unsigned getBytePos() const { return bytesForBits(position_); }
    [[nodiscard]] unsigned getByteLen() const { return byteLength_; }
    [[nodiscard]] bool atEnd() const { return position_ >= getBitLen(); }
    /// False, without moving, beyond the bit length.
    bool seek(unsigned bit);

    bool addBit(bool bit) { return addBits(1, std::uint64_t{bit}); }
    /// The low `n` bits of `v`.
    bool addBits(unsigned n, unsigned v) { return addBits(n, std::uint64_t{v}); }
    bool addBits(unsigned n, std::uint64_t v);
    /// A sign bit and the low `n - 1` bits of the magnitude.
    bool addBits(unsigned n, int v) { return addBits(n, std::int64_t{v}); }
    bool addBits(unsigned n, std::int64_t v);
    /// The first `n` bits of `bytes`.
    bool addBits(unsigned n, const unsigned char* bytes);
    /// Sets the rest of the current byte to ones, without moving.
    bool fillByte();
    bool addTriInt(unsigned k);
    bool addVar(unsigned v) { return addVar(std::uint64_t{v}); }
    bool addVar(std::uint64_t v);
    bool addVar(int v) { return addVar(std::int64_t{v}); }
    bool addVar(std::int64_t v);

    // The lengths of the codes, in bits.
    static constexpr unsigned lenTriInt(unsigned k) { return triIntLength(k); }
    static constexpr unsigned lenVar(std::uint64_t v) { return lenTriInt(varClass(v)) + 2 * varClass(v); }
    static constexpr unsigned lenVar(unsigned v) { return lenVar(std::uint64_t{v}); }
    static constexpr unsigned lenVar(int v) { return lenVar(magnitudeOf(v)) + (v != 0); }

    /// False at the end.
    bool getBit() { return get_ubits(1) != 0; }
    /// All ones, with the position at the end, if the data ends inside the code.
    unsigned getTriInt();

    /// A field of `n` bits, with a sign if T has one. One that the data does not hold reads as 0 and is not passed.
    template <class T>
    T getBits(unsigned n) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(get_bits64(n));
        } else {
            return static_cast<T>(sizeof(T) == 4 ? get_ubits(n) : get_ubits64(n));
        }
    }

    /// A var-int, signed if T is. The end of the data throws `Corrupt`, unless `ok` is given: then it reads as 0 with
    /// `*ok` false, and so does a 0 that ends on the very last bit.
    template <class T>
    T getVar(bool* ok = nullptr) {
        const std::uint64_t magnitude = get_var_uint64(sizeof(T) == 4 ? kLastVarClass32 : kLastVarClass64, ok);
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(withSign(magnitude, magnitude != 0 && getBit()));
        } else {
            return static_cast<T>(magnitude);
        }
    }

    /// Throws `Corrupt` if a field read since the last `seek` lay beyond the data, which lets a decoder check once for
    /// many reads.
    void checkNoOverrun() const {
        if (overrun_) {
            throw Corrupt(position_);
        }
    }

    /// Writes values and reads them back. Prints a line for each mismatch on standard output.
    static void test();

private:
    void attach(unsigned char* buf, std::size_t bytes);
    bool makeRoom(unsigned bits);
    bool grow();

    [[nodiscard]] bool hasWholeWord() const { return position_ / 8 + 8 <= byteLength_; }
    /// The next `kLoadedBits` bits, with zeros beyond the data.
    [[nodiscard]] std::uint64_t peek() const;

    unsigned get_ubits(unsigned n) {
        if (!hasWholeWord() || n > 32) [[unlikely]] {
            return static_cast<unsigned>(get_ubits64(n));
        }
        const std::uint64_t value = loadBits(buffer_, position_) & lowMask(n);
        position_ += n;
        return static_cast<unsigned>(value);
    }
    std::uint64_t get_ubits64(unsigned n);
    std::int64_t get_bits64(unsigned n);

    std::uint64_t get_var_uint64(unsigned lastClass, bool* ok) {
        if (hasWholeWord() && !ok) [[likely]] {
            if (const BitField code = decodeVar(loadBits(buffer_, position_)); code.length != 0) [[likely]] {
                position_ += code.length;
                return code.value;
            }
        }
        return get_var_by_parts(lastClass, ok);
    }
    std::uint64_t get_var_by_parts(unsigned lastClass, bool* ok);

    unsigned char* buffer_ = nullptr;
    unsigned position_ = 0;
    unsigned byteLength_ = 0;
    bool overrun_ = false;
    std::vector<unsigned char>* vector_ = nullptr;  ///< null for a fixed buffer
    std::vector<unsigned char> ownVector_;
};

}  // namespace Ombix
