/*
 * Converts date and time keys to and from text. Both types pack three numbers into one integer,
 * two decimal digits each for the last two, so they share the helpers here and differ only in
 * their `Notation`. Text goes through `parse` and `toKey` to a key, and `toText` goes the other
 * way.
 */
#include "ombix/index/collator/date_time_collator.h"

#include <QStringList>
#include <optional>

#include "ombix/base/date_time.h"

namespace Ombix {

namespace {

/// How a date or a time is written as three numbers.
struct Notation {
    std::string_view separators;  ///< keys are printed with the first
    unsigned maxSecond;
    unsigned maxThird;
};

// The maxima are inclusive.
constexpr Notation kDateNotation{".-/", 12, 31};
constexpr Notation kTimeNotation{":.", 60, 60};

// Expects three parts. 2009, 03 and 15 give 2009 * 10000 + 3 * 100 + 15 = 20090315. A negative
// second or third part wraps to a huge unsigned number and so fails its maximum.
std::optional<unsigned> joinParts(const QStringList& parts, const Notation& notation) {
    std::array<unsigned, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        bool isNumber = false;
        numbers[i] = static_cast<unsigned>(parts[i].toInt(&isNumber));
        if (!isNumber) {
            return std::nullopt;
        }
    }
    if (numbers[1] > notation.maxSecond || numbers[2] > notation.maxThird) {
        return std::nullopt;
    }
    return numbers[0] * 10000 + numbers[1] * 100 + numbers[2];
}

std::optional<unsigned> parse(const QString& text, const Notation& notation) {
    bool isNumber = false;
    // Digits alone are taken as the packed number itself, so 20090315 needs no splitting.
    if (const qlonglong number = text.toLongLong(&isNumber); isNumber) {
        return static_cast<unsigned>(number);
    }
    for (const char separator : notation.separators) {
        // The first separator that yields exactly three parts decides, even if `joinParts` then
        // refuses them. Mixed separators, as in 2009.03-15, give no key.
        if (const QStringList parts = text.split(QLatin1Char(separator)); parts.size() == 3) {
            return joinParts(parts, notation);
        }
    }
    return std::nullopt;
}

internalCollator::mKey toKey(const internalCollator& collator, const String& text, const Notation& notation) {
    const std::optional<unsigned> value = parse(text, notation);
    // Text that names no value is passed on as a null pointer.
    return collator.makeMKey(value ? bytesOf(*value).data : nullptr, sizeof(unsigned));
}

// Undoes `joinParts`: 93005 gives 9, 30 and 5, printed as 9:30:05. Only the last two numbers are
// padded.
String toText(unsigned value, const Notation& notation) {
    const char separator = notation.separators.front();
    return QString::asprintf("%u%c%02u%c%02u", value / 10000, separator, value / 100 % 100, separator, value % 100);
}

}  // namespace

unsigned date_Collator::keyToString(const Key& key, Buf<unsigned short>* buffer) const {
    return Date(static_cast<int>(getVal(key))).toString(buffer, false);
}

String date_Collator::keyToString(const Key& key) const {
    return toText(getVal(key), kDateNotation);
}

// Replaces the base's conversion, which knows only plain integers and heeds "fixed"; this one does
// not look at "fixed".
internalCollator::mKey date_Collator::stringToKey(String text) const {
    return toKey(*this, text, kDateNotation);
}

unsigned time_Collator::keyToString(const Key& key, Buf<unsigned short>* buffer) const {
    return Time(getVal(key)).toString(buffer, Time::kOwnPrecision, false, false);
}

String time_Collator::keyToString(const Key& key) const {
    return toText(getVal(key), kTimeNotation);
}

internalCollator::mKey time_Collator::stringToKey(String text) const {
    return toKey(*this, text, kTimeNotation);
}

}  // namespace Ombix
