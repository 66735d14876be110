#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "ombix/data/configuration.h"

namespace Ombix {

/// Turns the texts of an integer column into numbers, as its "field" element asks: the characters of "skip" are
/// dropped, and the fraction is cut or padded to "decimals" digits, which become part of the integer.
///
/// A short text may have anything after a number other than 0.
class NumberParser {
public:
    explicit NumberParser(const Configuration& field);

    [[nodiscard]] std::optional<std::int64_t> parse(std::string_view text);

private:
    std::string_view clean(std::string_view text);

    std::int64_t decimals_;
    bool cleans_;
    std::bitset<256> skipped_;
    std::string digits_;
};

}  // namespace Ombix
