#include "ombix/data/compress/number_parser.h"

#include <algorithm>
#include <charconv>

namespace Ombix {

namespace {

/// Texts of this length might overflow, and must be a number and nothing else.
constexpr std::size_t kStrictLength = 19;

/// With this many zeros behind it any number but 0 overflows, so more of them change nothing.
constexpr std::int64_t kMaxPadding = 20;

/// 0 if the text does not begin with a number.
std::int64_t leadingNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    bool ok = false;
    const std::int64_t value = String(text.data(), static_cast<unsigned>(text.size())).getInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

NumberParser::NumberParser(const Configuration& field)
    : decimals_(std::clamp<std::int64_t>(field.getValueInt("decimals"), INT32_MIN, INT32_MAX)) {
    const QString skip = field.getValue("skip");
    for (const QChar c : skip) {
        if (c.unicode() < 128) {
            skipped_.set(c.unicode());
        }
    }
    cleans_ = decimals_ != 0 || !skip.isEmpty();
}

std::optional<std::int64_t> NumberParser::parse(std::string_view text) {
    if (cleans_) {
        text = clean(text);
    }
    if (text.size() < kStrictLength) {
        if (const std::int64_t value = leadingNumber(text); value != 0 || text == "0") {
            return value;
        }
    }
    return wholeNumber(text);
}

/// The result ends in a 0 byte, which counts towards `kStrictLength`.
std::string_view NumberParser::clean(std::string_view text) {
    digits_.clear();
    bool inFraction = false;
    std::int64_t missing = decimals_;
    for (const char c : text) {
        if (skipped_[static_cast<unsigned char>(c)]) {
            continue;
        }
        if (c == '.') {
            inFraction = true;
            missing = decimals_;
        } else {
            digits_ += c;
            missing -= inFraction;
        }
        if (inFraction && missing == 0) {
            break;
        }
    }
    digits_.append(static_cast<std::size_t>(std::clamp<std::int64_t>(missing, 0, kMaxPadding)), '0');
    digits_ += '\0';
    return digits_;
}

}  // namespace Ombix
