/*
 * Implements integer keys for the four widths and signs instantiated at the end. Each input, be it
 * raw bytes, a file or a bit stream, becomes a 64-bit word, and `getVal` cuts that word back to T
 * before it is compared or printed. Keys in a stream are either whole fields or deltas, and a
 * delta can be read only with the key before it at hand.
 */
#include "ombix/index/collator/int_collator.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace Ombix {

namespace {

/// The longest number, its sign and a decimal mark or a terminator.
constexpr unsigned kTextUnits = 21;

/// The T in the first bytes of a raw value, which zeros make up if it is short.
template <class T>
T valueOf(const Ref<unsigned char>& bytes) {
    // Extra bytes are ignored. A single byte FF gives 255 even for a signed T, since the filling
    // is zeros and not the sign.
    return static_cast<T>(loadPartialWord(bytes.data, std::min<unsigned>(bytes.length, sizeof(T))));
}

template <class T>
Key keyOf(T value) {
    return Collator::makeKey(static_cast<std::uint64_t>(value));
}

}  // namespace

template <class T>
int_Collator<T>::int_Collator(const Configuration& config) : internalCollator(config) {
    const QString fixed = config.getValue("fixed");
    if (fixed.isEmpty()) {
        // Without "fixed", "decimal" is not read either.
        return;
    }
    bool isNumber = false;
    fixed_ = fixed.toInt(&isNumber);
    if (!isNumber) {
        throw XML_Bad_Value("fixed", fixed, config.toString());
    }
    if (const QString decimal = config.getValue("decimal"); !decimal.isEmpty()) {
        decimal_ = decimal.front();
    }
}

template <class T>
Key int_Collator<T>::makeKey(const unsigned char* bytes, unsigned length, BytePool* /*pool*/) const {
    if (length > sizeof(Key)) {
        throw Collator::Key_Too_Long(getConfig().toString(), length, sizeof(T));
    }
    // The word may hold more bytes than T has; they do not count, as `getVal` drops them.
    return keyOf(loadPartialWord(bytes, length));
}

template <class T>
bool int_Collator<T>::writeKey(File* file, const Ref<unsigned char>& bytes) {
    return file && file->write(valueOf<T>(bytes));
}

template <class T>
bool int_Collator<T>::writeKey(MemBitStream* stream, const Key& key) {
    return stream->addBits(8 * sizeof(T), getVal(key));
}

template <class T>
bool int_Collator<T>::makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) {
    // Keys must rise strictly, except that a previous value of 0 may stand before any key, even a
    // negative one.
    assert(getVal(previous) == 0 || lt(previous, key));
    // The gap is at least 1 between rising keys, so 1 is taken off: 5 then 9 stores 3. For 0 after
    // 0 the result wraps to the T with all bits set, which `makeAbsKey` turns back into 0.
    return stream->addVar(static_cast<T>(Collator::getKeyVal(key) - Collator::getKeyVal(previous) - 1));
}

template <class T>
Key int_Collator<T>::readKey(File* file, BytePool* /*pool*/) {
    T value = 0;
    if (!file || !file->read(value)) {
        throw File_Cant_Read(file);
    }
    return keyOf(value);
}

template <class T>
Key int_Collator<T>::readKey(MemBitStream* stream, unsigned char** /*cursor*/) {
    const T value = stream->getBits<T>(8 * sizeof(T));
    // Must come before the key is made, or bits from past the end could pass for a value.
    stream->checkNoOverrun();
    return keyOf(value);
}

template <class T>
Key int_Collator<T>::makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** /*cursor*/) {
    const T delta = stream->getVar<T>();
    stream->checkNoOverrun();
    // Undoes `makeDeltaKey`: 5 + 1 + 3 = 9. A carry beyond T's width stays in the word's unused
    // bytes.
    return keyOf(Collator::getKeyVal(previous) + 1 + static_cast<std::uint64_t>(delta));
}

template <class T>
bool int_Collator<T>::eq(const Key& key, const Ref<unsigned char>& bytes) const {
    // Cuts the cell to T just as `writeKey` does for a file, so a cell matches the key stored from
    // it.
    return getVal(key) == valueOf<T>(bytes);
}

template <class T>
unsigned int_Collator<T>::keyToString(const Key& key, Buf<unsigned short>* buffer) const {
    const auto value = static_cast<std::int64_t>(getVal(key));
    const QString sign = value < 0 ? "-" : "";
    QString digits = QString::number(magnitudeOf(value));
    // A positive "fixed" has no text. Sign and digits must leave one unit free, which the decimal
    // mark or the terminator then takes.
    if (fixed_ > 0 || sign.size() + digits.size() >= buffer->capacity) {
        return 0;
    }
    if (fixed_ < 0 && value != 0) {
        // Widened before the sign is changed, because the lowest `int` has no positive
        // counterpart.
        const qsizetype decimals = -qsizetype{fixed_};
        if (sign.size() + decimals >= buffer->capacity) {
            return 0;
        }
        // Padding leaves enough digits to place the mark. With a "fixed" of -2, 1234 becomes 12.34
        // and -5 becomes -.05; zero skips this and stays 0.
        digits = digits.rightJustified(decimals, u'0');
        digits.insert(digits.size() - decimals, decimal_);
    }
    const QString text = sign + digits;
    // The terminator is copied only if there is room, so callers must go by the returned length.
    std::copy_n(text.utf16(), std::min<qsizetype>(text.size() + 1, buffer->capacity), buffer->data);
    return static_cast<unsigned>(text.size());
}

template <class T>
String int_Collator<T>::keyToString(const Key& key) const {
    std::array<unsigned short, kTextUnits> units{};
    Buf<unsigned short> buffer(units.data(), units.size());
    const unsigned length = keyToString(key, &buffer);
    // A length of 0 means that the key could not be printed, since even zero has one digit.
    return length ? String(units.data(), length) : String();
}

template <class T>
internalCollator::mKey int_Collator<T>::stringToKey(String text) const {
    bool isNumber = false;
    const auto value = static_cast<T>(text.getInt(&isNumber));
    return makeMKey(isNumber && fixed_ == 0 ? bytesOf(value).data : nullptr, sizeof value);
}

// The header declares these instances `extern`, so the member code for them comes from here. A
// further T needs a line in both places.
template class int_Collator<int>;
template class int_Collator<unsigned>;
template class int_Collator<std::int64_t>;
template class int_Collator<std::uint64_t>;

}  // namespace Ombix
