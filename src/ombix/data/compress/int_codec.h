#pragma once

// An integer column, in one of two layouts:
//
//   dictionary   1:2 bits | runs:1 bit | W:var | D:var | D distinct values of W bits    a value is its index
//   offset       2:2 bits | runs:1 bit | OW:var | smallest value:var                    a value is OW bits above that
//
// Without runs each value stands in its record. With runs the records hold nothing and the header goes on:
//
//   n:var | (value | repeats:var) ... until n values are covered
//
// In a signed column the W-bit and OW-bit fields begin with a sign, so they may be 65 bits wide.

#include <QHash>

#include "ombix/data/compress/codec.h"
#include "ombix/data/compress/number_parser.h"

namespace Ombix {

/// Takes decimal texts, refuses those that are no number of type T, and writes each page in the smallest layout.
template <class T>
class encodeInt final : public encode {
public:
    /// Its copy of `field` gets the "size" of T.
    explicit encodeInt(const Configuration& field);

    [[nodiscard]] unsigned estimateBits() const override;
    bool writeHeader(MemBitStream* stream) override;
    bool writeNext(MemBitStream* stream) override;
    void reset() override;
    [[nodiscard]] bool isEmpty() const override { return values_.empty(); }
    bool add(const char* bytes, unsigned length) override;
    [[nodiscard]] Ref<unsigned char> lastRecorded() const override { return bytesOf(last_); }
    /// Does nothing.
    void idle() {}

private:
    struct Layout {
        bool isDictionary = false;
        bool useRuns = false;
        unsigned width = 0;  ///< of an index or an offset
        std::uint64_t bits = 0;
    };

    void record(std::int64_t value);
    [[nodiscard]] unsigned dictionaryWidth() const;
    [[nodiscard]] Layout layoutOf(bool isDictionary, unsigned width, std::uint64_t headerBits) const;
    [[nodiscard]] Layout smallestLayout() const;
    bool writeDictionary(MemBitStream* stream) const;
    bool writeRuns(MemBitStream* stream) const;
    bool writeValue(MemBitStream* stream, unsigned index) const;

    NumberParser parser_;

    // Every value that is accepted fits in a signed 64-bit number.
    std::vector<std::int64_t> distinct_;  ///< in order of first appearance
    QHash<std::int64_t, unsigned> indexOf_;
    std::vector<unsigned> values_;  ///< as indexes into `distinct_`
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::int64_t last_ = 0;

    unsigned runCount_ = 1;
    unsigned repeats_ = 0;       ///< of the open run
    std::uint64_t runBits_ = 0;  ///< what the repeat counts of the closed runs take

    Layout layout_;
    std::size_t written_ = 0;
};

template <class T>
class decodeInt final : public decode {
public:
    explicit decodeInt(const Configuration& field) : decode(field) {}

    bool readHeader(FileBitStream* stream) override;
    bool readNext(FileBitStream* stream) override;

    /// The bytes change with the next `readNext`, and with nothing else.
    [[nodiscard]] Ref<unsigned char> getRef() const override { return bytesOf(current_); }
    [[nodiscard]] String getString() const override { return QString::number(current_); }
    void appendTo(std::vector<unsigned short>* text) const override;
    void appendTo(std::vector<char>* text) const override;
    [[nodiscard]] std::int64_t getInt64() const override { return static_cast<std::int64_t>(current_); }

    [[nodiscard]] bool countsValues() const override { return useRuns_; }
    [[nodiscard]] unsigned getValuePos() const override { return valuePos_; }
    void seekValue(unsigned pos) override;

private:
    struct Run {
        T value;
        unsigned end;  ///< the number of values up to and including this run
    };

    void readRuns(FileBitStream* stream);
    [[nodiscard]] T readValue(FileBitStream* stream) const;

    bool isDictionary_ = false;
    bool useRuns_ = false;
    std::vector<T> dictionary_;
    unsigned offsetWidth_ = 0;
    std::uint64_t base_ = 0;

    std::vector<Run> runs_;
    std::size_t run_ = 0;  ///< the one that holds value `valuePos_`
    unsigned valuePos_ = 0;
    T current_ = 0;
};

}  // namespace Ombix
