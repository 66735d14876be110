/*
 * Gathers the integers of a page, reckons what a dictionary and an offset layout would take, and
 * writes the smaller; the decoding half reads either back. Texts pass from `add` through the
 * parser to `record`, whose tallies let `smallestLayout` choose without another pass over the
 * values. `writeHeader` fixes `layout_` and has to come before `writeNext`, which depends on it.
 * With runs the header already holds the values, so `writeNext` writes nothing and the decoder's
 * `readNext` only steps through `runs_`.
 */
#include "ombix/data/compress/int_codec.h"

#include <algorithm>
#include <utility>

#include "ombix/data/compress/checked_bits.h"

namespace Ombix {

namespace {

constexpr unsigned kLayoutCodeBits = 2;
constexpr unsigned kDictionaryLayout = 1;
constexpr unsigned kOffsetLayout = 2;

/// What the choice of layout reckons for a dictionary's header, beside its values.
constexpr unsigned kDictionaryOverhead = 24;

/// The type in which the fields of a column of T pass through the streams.
template <class T>
using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;

template <class T>
constexpr unsigned kSignBits = std::is_signed_v<T> ? 1 : 0;

// Unsigned subtraction wraps, so even the span from the lowest to the highest signed 64-bit number
// comes out right, as 2^64 - 1, where a signed subtraction would overflow. `high` must not be
// below `low`.
constexpr std::uint64_t distance(std::int64_t low, std::int64_t high) {
    return static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
}

template <class Char>
void appendDecimal(std::int64_t value, std::vector<Char>* text) {
    const std::string digits = std::to_string(value);
    text->insert(text->end(), digits.begin(), digits.end());
}

}  // namespace

template <class T>
encodeInt<T>::encodeInt(const Configuration& field) : encode(field), parser_(field) {
    ownConfig().setValue("size", sizeof(T));
}

template <class T>
bool encodeInt<T>::add(const char* bytes, unsigned length) {
    // An empty text is accepted but leaves no value behind.
    if (length == 0) {
        return true;
    }
    const std::optional<std::int64_t> value = parser_.parse({bytes, length});
    // The parser yields signed numbers, so a column of `std::uint64_t` takes 0 to 2^63 - 1.
    if (!value || !std::in_range<T>(*value)) {
        return false;
    }
    record(*value);
    return true;
}

// Keeps the run tallies up to date. After 5 5 5 7, `runCount_` is 2, `repeats_` is 0, and
// `runBits_` holds the length of a 2, the repeats of the closed run.
template <class T>
void encodeInt<T>::record(std::int64_t value) {
    if (values_.empty()) {
        min_ = max_ = value;
    } else if (value == last_) {
        ++repeats_;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
        runBits_ += MemBitStream::lenVar(std::exchange(repeats_, 0U));
        ++runCount_;
    }
    last_ = value;

    // `operator[]` inserts a missing key, so the hash outgrows `distinct_` just when the value is
    // new, and one lookup serves both cases.
    unsigned& index = indexOf_[value];
    if (std::cmp_greater(indexOf_.size(), distinct_.size())) {
        index = static_cast<unsigned>(distinct_.size());
        distinct_.push_back(value);
    }
    values_.push_back(index);
}

template <class T>
void encodeInt<T>::reset() {
    distinct_.clear();
    indexOf_.clear();
    values_.clear();
    min_ = max_ = 0;
    // The first value of a page opens a run without counting it, hence 1. `last_` may stay as it
    // is, since `record` does not look at it while `values_` is empty.
    runCount_ = 1;
    runBits_ = repeats_ = 0;
}

// The largest magnitude lies at one end of the range: for -3 to 5 it is 5, and a signed column
// adds a bit for the sign.
template <class T>
unsigned encodeInt<T>::dictionaryWidth() const {
    return kSignBits<T> + bitsNeeded64(std::max(magnitudeOf(min_), magnitudeOf(max_)));
}

// Runs must be strictly smaller to be chosen. 100 values of 8 bits in 3 runs set 800 bits against
// 24 plus `runBits_`.
template <class T>
auto encodeInt<T>::layoutOf(bool isDictionary, unsigned width, std::uint64_t headerBits) const -> Layout {
    const std::uint64_t plainBits = values_.size() * width;
    const std::uint64_t bitsAsRuns = std::uint64_t{runCount_} * width + runBits_;
    return {isDictionary, bitsAsRuns < plainBits, width, headerBits + std::min(plainBits, bitsAsRuns)};
}

// A dictionary pays when few distinct values lie far apart, offsets when many lie close together.
// A tie goes to the offsets.
template <class T>
auto encodeInt<T>::smallestLayout() const -> Layout {
    const Layout dictionary =
        layoutOf(true, indexBits(distinct_.size()), distinct_.size() * dictionaryWidth() + kDictionaryOverhead);
    const Layout offset = layoutOf(false, kSignBits<T> + bitsNeeded64(distance(min_, max_)), 8 * sizeof(T));
    return dictionary.bits < offset.bits ? dictionary : offset;
}

template <class T>
unsigned encodeInt<T>::estimateBits() const {
    return static_cast<unsigned>(smallestLayout().bits);
}

template <class T>
bool encodeInt<T>::writeHeader(MemBitStream* stream) {
    // Values added after this point could lie below the `min_` that goes into the header, or have
    // no place in its dictionary.
    layout_ = smallestLayout();
    written_ = 0;
    if (!stream->addBits(kLayoutCodeBits, layout_.isDictionary ? kDictionaryLayout : kOffsetLayout) ||
        !stream->addBit(layout_.useRuns)) {
        return false;
    }
    const bool described = layout_.isDictionary
                               ? writeDictionary(stream)
                               : stream->addVar(layout_.width) && stream->addVar(static_cast<Wide<T>>(min_));
    return described && (!layout_.useRuns || writeRuns(stream));
}

template <class T>
bool encodeInt<T>::writeDictionary(MemBitStream* stream) const {
    const unsigned width = dictionaryWidth();
    return stream->addVar(width) && stream->addVar(std::uint64_t{distinct_.size()}) &&
           std::all_of(distinct_.begin(), distinct_.end(),
                       [&](std::int64_t value) { return stream->addBits(width, static_cast<Wide<T>>(value)); });
}

// Equal values share an index, so comparing indexes finds the runs. Indexes 0 0 0 1 give the count
// 4, then 0 with 2 repeats and 1 with none.
template <class T>
bool encodeInt<T>::writeRuns(MemBitStream* stream) const {
    bool written = stream->addVar(std::uint64_t{values_.size()});
    for (auto run = values_.begin(); written && run != values_.end();) {
        const auto end = std::find_if(run, values_.end(), [run](unsigned index) { return index != *run; });
        written = writeValue(stream, *run) && stream->addVar(static_cast<unsigned>(end - run - 1));
        run = end;
    }
    return written;
}

template <class T>
bool encodeInt<T>::writeValue(MemBitStream* stream, unsigned index) const {
    if (layout_.isDictionary) {
        return stream->addBits(layout_.width, index);
    }
    // The sign goes by itself because an offset may need all 64 bits.
    return stream->addBits(kSignBits<T>, 0U) &&
           stream->addBits(layout_.width - kSignBits<T>, distance(min_, distinct_[index]));
}

template <class T>
bool encodeInt<T>::writeNext(MemBitStream* stream) {
    return layout_.useRuns || (written_ < values_.size() && writeValue(stream, values_[written_++]));
}

template <class T>
bool decodeInt<T>::readHeader(FileBitStream* stream) {
    const unsigned layout = readField(stream, kLayoutCodeBits);
    // Two bits can also hold 0 and 3, which stand for no layout.
    if (layout != kDictionaryLayout && layout != kOffsetLayout) {
        return false;
    }
    isDictionary_ = layout == kDictionaryLayout;
    useRuns_ = readField(stream, 1) != 0;
    const unsigned width = readVarUpTo(stream, 64 + kSignBits<T>);
    if (isDictionary_) {
        dictionary_.resize(readCount(stream, width));
        for (T& value : dictionary_) {
            value = static_cast<T>(readField<Wide<T>>(stream, width));
        }
    } else {
        offsetWidth_ = width;
        // Kept unsigned so that the sum in `readValue` wraps: a base of -5 and an offset of 8 give
        // 3.
        base_ = static_cast<std::uint64_t>(stream->getVar<Wide<T>>());
    }
    runs_.clear();
    run_ = valuePos_ = 0;
    // The runs come last because `readValue` needs the dictionary or the base to decode their
    // values.
    if (useRuns_) {
        readRuns(stream);
    }
    return true;
}

template <class T>
void decodeInt<T>::readRuns(FileBitStream* stream) {
    const unsigned count = readVarUpTo(stream);
    for (unsigned covered = 0; covered < count;) {
        const T value = readValue(stream);
        // The limit is what remains after the run's first value. With a count of 4, repeats of 2
        // and 0 give the ends 3 and 4.
        covered += readVarUpTo(stream, count - covered - 1) + 1;
        runs_.push_back({value, covered});
    }
}

template <class T>
T decodeInt<T>::readValue(FileBitStream* stream) const {
    if (isDictionary_) {
        return dictionary_[readIndex(stream, dictionary_.size())];
    }
    return static_cast<T>(base_ + static_cast<std::uint64_t>(readField<Wide<T>>(stream, offsetWidth_)));
}

template <class T>
bool decodeInt<T>::readNext(FileBitStream* stream) {
    if (!useRuns_) {
        current_ = readValue(stream);
        return true;
    }
    // `run_` equals the size once the last run is used up, so the check has to precede the access.
    checkSound(run_ < runs_.size(), stream->getFile());
    current_ = runs_[run_].value;
    if (++valuePos_ == runs_[run_].end) {
        ++run_;
    }
    return true;
}

// The ends rise from run to run, which allows a binary search. With the ends 3 and 4, position 3
// falls in the second run, and from 4 on the next `readNext` fails its check. `current_` changes
// only with that call.
template <class T>
void decodeInt<T>::seekValue(unsigned pos) {
    if (pos != valuePos_) {
        const auto run = std::partition_point(runs_.begin(), runs_.end(), [pos](const Run& r) { return r.end <= pos; });
        run_ = static_cast<std::size_t>(run - runs_.begin());
        valuePos_ = pos;
    }
}

template <class T>
void decodeInt<T>::appendTo(std::vector<unsigned short>* text) const {
    appendDecimal(getInt64(), text);
}

template <class T>
void decodeInt<T>::appendTo(std::vector<char>* text) const {
    appendDecimal(getInt64(), text);
}

// The members are defined in this source file, so a further T has to be instantiated here to link.
template class encodeInt<unsigned>;
template class encodeInt<std::uint64_t>;
template class encodeInt<int>;
template class encodeInt<std::int64_t>;
template class decodeInt<unsigned>;
template class decodeInt<std::uint64_t>;
template class decodeInt<int>;
template class decodeInt<std::int64_t>;

}  // namespace Ombix
