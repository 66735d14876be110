/*
 * Maps the reserved "ombix:" attribute names to integer codes by a linear search through a table
 * fixed at compile time.
 */
#pragma once

#include <array>

#include "ombix/base/string.h"

namespace Ombix {

/// The attribute names that are reserved in configurations, and their codes.
struct attributeNameRegistry {
    struct Entry {
        const char* name;
        int code;
    };

    static constexpr std::array<Entry, 7> kEntries{{{"ombix:type", 10},
                                                    {"ombix:xml", 40},
                                                    {"ombix:minsize", 11},
                                                    {"ombix:maxsize", 12},
                                                    {"ombix:compound", 80},
                                                    {"ombix:string", 81},
                                                    {"ombix:unsigned", 82}}};

    /// 0 for any other name.
    [[nodiscard]] static int lookup(const String& name) {
        // The whole name is compared, prefix included, so "ombix:xml" gives 40 and "xml" gives 0.
        // No entry may have the code 0, which stands for a name that is not reserved.
        for (const Entry& entry : kEntries) {
            if (name == entry.name) {
                return entry.code;
            }
        }
        return 0;
    }
};

}  // namespace Ombix
