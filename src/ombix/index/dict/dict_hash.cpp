/*
 * Collects terms in a hash table, then sort() turns the same array of entries into a sequence in
 * key order. The change lasts until clear(): once sorted, key lookups and insertions answer the
 * end, while begin(), moving and distances work only from then on.
 */
#include "ombix/index/dict/dict_hash.h"

#include <algorithm>

namespace Ombix {

std::int64_t dictHash::Iter::position() const {
    return entry_ ? entry_ - dict_->table_.entries().data() : dict_->table_.size();
}

bool dictHash::Iter::move(std::int64_t n) {
    if (!isSorted()) {
        return false;
    }
    const std::int64_t from = position();
    // Comparing `n` with the room on both sides avoids adding first, so a huge `n` cannot
    // overflow. At position 3 of 10 terms, -3 to 6 are accepted.
    const bool exists = n >= -from && n < dict_->table_.size() - from;
    entry_ = exists ? &dict_->table_.entries()[from + n] : nullptr;
    return exists;
}

std::int64_t dictHash::Iter::diff(const Iter& other) const {
    return isSorted() && other.dict_ == dict_ ? position() - other.position() : 0;
}

dictHash::dictHash(const internalCollator* collator)
    : collator_(collator), fixedSize_(collator->getFixedSize()), table_({collator, fixedSize_ == 0}) {}

dictHash::Iter dictHash::find(const Key& key) {
    return sorted_ ? Iter() : Iter(this, find(collator_->getKeyBytes(&key)));
}

dictHash::Iter dictHash::findOrInsert(const RefList_Write& entry) {
    if (sorted_) {
        return {};
    }
    const Key key = entry.getKey();
    RefList_Write stored = entry;
    stored.setKey(lookupKey(collator_->getKeyBytes(&key)));
    return {this, &table_.insert(stored)};
}

void dictHash::sort() {
    if (sorted_) {
        return;
    }
    const auto dictHashLess = [this](const RefList_Write& a, const RefList_Write& b) {
        return collator_->lt(a.getKey(), b.getKey());
    };
    auto& entries = table_.entries();
    // Free slots lie scattered among the terms. They go behind them first, because begin() and
    // Iter treat the first size() entries as the terms.
    const auto free =
        std::partition(entries.begin(), entries.end(), [](const auto& entry) { return !entry.isEmpty(); });
    std::sort(entries.begin(), free, dictHashLess);
    sorted_ = true;
}

dictHash::Iter dictHash::begin() {
    return sorted_ && table_.size() > 0 ? Iter(this, table_.entries().data()) : Iter();
}

void dictHash::clear() {
    // Neither step can fail, so destructors may call this.
    table_.init(0, 0);
    table_.entries().shrink_to_fit();
    sorted_ = false;
}

}  // namespace Ombix
