#pragma once

// The temporary file of a "unique" index is nothing but pairs, in the order of their records:
//
//   key, in its collator's file form | record:u32

#include <algorithm>
#include <cstdio>

#include "ombix/index/collator/internal_collator.h"
#include "ombix/index/reflist/ref_list_write.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

/// Appends a pair, or throws `File_Cant_Write`.
inline void writeUniquePair(File* file, internalCollator* collator, const Ref<unsigned char>& bytes,
                            std::uint32_t record) {
    checkWritten(collator->writeKey(file, bytes) && file->write(record), file);
}

/// Turns the pairs of a "unique" index into terms. T is `Key` for text, else the collator's integer type.
template <class T>
class dictUnique {
public:
    struct elt {
        T key;
        std::uint32_t record;
    };

    /// Reads `count` pairs from the start of `file`, or throws `File_Cant_Read`.
    dictUnique(File* file, internalCollator* collator, std::uint64_t count) : collator_(collator) {
        if (count > 0 && !file->seek(0)) {
            throw File_Cant_Read(file);
        }
        elements_.reserve(count);
        while (elements_.size() < count) {
            elt element{fromKey(collator->readKey(file, &keyBytes_)), 0};
            if (!file->read(element.record)) {
                throw File_Cant_Read(file);
            }
            elements_.push_back(element);
        }
    }

    /// Orders by key, keeping the records of a key ascending. Prints a dot for every 2^20 comparisons.
    void sort() {
        constexpr unsigned kComparisonsPerDot = 1U << 20;
        unsigned comparisons = 0;
        std::stable_sort(elements_.begin(), elements_.end(), [&](const elt& a, const elt& b) {
            if (++comparisons % kComparisonsPerDot == 0) {
                std::fputs(".", stdout);
            }
            return isLess(a.key, b.key);
        });
    }

    /// Hands each term to `writer.doThis`, with lists coded as `writer.isRle()` says. False as soon as that is.
    template <class TermWriter>
    bool write(TermWriter& writer) {
        ListNodePool nodes;
        ListPagePool pages;
        for (auto element = elements_.begin(); element != elements_.end();) {
            const T key = element->key;
            RefList_Write term(toKey(key), element->record);
            while (++element != elements_.end() && !isLess(key, element->key)) {
                term.addRef(element->record, writer.isRle(), &nodes, &pages);
            }
            if (!writer.doThis(term)) {
                return false;
            }
            nodes.rewind();
            pages.rewind();
        }
        return true;
    }

private:
    static constexpr bool kIsText = std::is_same_v<T, Key>;

    static T fromKey(const Key& key) {
        if constexpr (kIsText) {
            return key;
        } else {
            return static_cast<T>(Collator::getKeyVal(key));
        }
    }

    [[nodiscard]] Key toKey(const T& key) const {
        if constexpr (kIsText) {
            return key;
        } else {
            return collator_->makeKey(bytesOf(key).data, sizeof key, nullptr);
        }
    }

    [[nodiscard]] bool isLess(const T& a, const T& b) const {
        if constexpr (kIsText) {
            return collator_->lt(a, b);
        } else {
            return a < b;
        }
    }

    const internalCollator* collator_;
    std::vector<elt> elements_;
    BytePool keyBytes_;
};

}  // namespace Ombix
