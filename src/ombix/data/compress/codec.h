#pragma once

#include <vector>

#include "ombix/data/configuration.h"
#include "ombix/util/file_bit_stream.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

/// Compresses the values of one column, a page at a time: `add` for each value, `writeHeader` once, `writeNext` for
/// each recorded value, `reset`. The writers answer false when the stream refuses.
class encode : public Configurable {
public:
    encode(const encode&) = delete;
    encode& operator=(const encode&) = delete;
    virtual ~encode();

    /// Roughly how many bits the page will take.
    [[nodiscard]] virtual unsigned estimateBits() const = 0;
    virtual bool writeHeader(MemBitStream* stream) = 0;
    virtual bool writeNext(MemBitStream* stream) = 0;
    virtual void reset() = 0;
    [[nodiscard]] virtual bool isEmpty() const = 0;
    /// False if the column cannot hold the value. An empty value is accepted and not recorded.
    virtual bool add(const char* bytes, unsigned length) = 0;
    /// Not offered by any encoder: false.
    virtual bool addOther(unsigned first, unsigned second);
    /// What `decode::getRef` will give for the value recorded last. Valid until the next `add`.
    [[nodiscard]] virtual Ref<unsigned char> lastRecorded() const = 0;

protected:
    explicit encode(const Configuration& field) : Configurable(field) {}
};

/// Reads what an `encode` wrote: `readHeader` once a page, then `readNext` for each value. Neither reads beyond the
/// stream's window, and damage throws `File_Corrupt` or `MemBitStream::Corrupt`.
class decode : public Configurable {
public:
    decode(const decode&) = delete;
    decode& operator=(const decode&) = delete;
    virtual ~decode();

    /// False for a layout that this decoder does not know.
    virtual bool readHeader(FileBitStream* stream) = 0;
    virtual bool readNext(FileBitStream* stream) = 0;

    // The value that `readNext` read.
    [[nodiscard]] virtual Ref<unsigned char> getRef() const = 0;
    [[nodiscard]] virtual String getString() const = 0;
    virtual void appendTo(std::vector<unsigned short>* text) const = 0;
    virtual void appendTo(std::vector<char>* text) const = 0;
    [[nodiscard]] virtual std::int64_t getInt64() const { return 0; }

    /// Whether this page's values all lie in the header. Moving the stream then does not choose the next value: the
    /// decoder counts them, and the two operations below get and set that count.
    [[nodiscard]] virtual bool countsValues() const { return false; }
    [[nodiscard]] virtual unsigned getValuePos() const { return 0; }
    virtual void seekValue(unsigned /*pos*/) {}

protected:
    explicit decode(const Configuration& field) : Configurable(field) {}
};

}  // namespace Ombix
