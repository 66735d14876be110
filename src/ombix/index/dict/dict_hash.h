#pragma once

#include "ombix/index/collator/internal_collator.h"
#include "ombix/index/collator/text_key.h"
#include "ombix/index/reflist/ref_list_write.h"
#include "ombix/util/fnv_hash.h"
#include "ombix/util/hash_table.h"

namespace Ombix {

/// The terms of an index while it is built: first a hash table, then, once sorted, a sequence in key order.
class dictHash {
public:
    /// An entry, or the end.
    class Iter {
    public:
        Iter() = default;
        Iter(dictHash* dict, RefList_Write* entry) : dict_(dict), entry_(entry) {}

        [[nodiscard]] RefList_Write* get() const { return entry_; }
        [[nodiscard]] bool isEnd() const { return !entry_; }
        /// Moves by `n` terms of a sorted dictionary; if there is no such term it goes to the end and answers false.
        /// In an unsorted one it stays, and answers false.
        bool move(std::int64_t n);
        bool next() { return move(1); }
        /// The terms from `other` to here; 0 in an unsorted dictionary.
        [[nodiscard]] std::int64_t diff(const Iter& other) const;

    private:
        [[nodiscard]] bool isSorted() const { return dict_ && dict_->sorted_; }
        [[nodiscard]] std::int64_t position() const;

        dictHash* dict_ = nullptr;
        RefList_Write* entry_ = nullptr;
    };

    explicit dictHash(const internalCollator* collator);

    /// The entry of a raw value, or the free slot where it would go. Only while unsorted.
    /// Throws `Collator::Key_Too_Long` for a value that can have no key.
    RefList_Write* find(const Ref<unsigned char>& bytes) {
        assert(!sorted_);
        return &table_.find(RefList_Write(lookupKey(bytes), 0));
    }
    /// The same for a key; the end once sorted.
    Iter find(const Key& key);
    /// Stores `entry` unless its key is there already.
    void insert(const RefList_Write& entry) { findOrInsert(entry); }
    /// The same, and the entry that holds the key afterwards; the end once sorted.
    Iter findOrInsert(const RefList_Write& entry);

    void sort();
    /// The first term; the end while unsorted.
    Iter begin();
    /// Makes it empty and unsorted. The keys' bytes and the lists belong to their pools.
    void clear();

private:
    /// The table holds keys in the form of `lookupKey`, so that all but long texts are hashed and compared as words,
    /// without a call to the collator.
    struct Hashing {
        [[nodiscard]] bool isWord(const Key& key) const { return !isText || TextKey::is_small(key); }

        [[nodiscard]] std::uint32_t hash(const RefList_Write& entry) const {
            const Key key = entry.getKey();
            if (!isWord(key)) {
                return fnvHash({TextKey::bytes(key).data, TextKey::bytes(key).length});
            }
            constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
            const std::uint64_t word = Collator::getKeyVal(key);
            return static_cast<std::uint32_t>((word ^ word >> 32) * kGoldenRatio >> 32);
        }

        [[nodiscard]] bool equal(const RefList_Write& a, const RefList_Write& b) const {
            return Collator::getKeyVal(a.getKey()) == Collator::getKeyVal(b.getKey()) ||
                   (!isWord(b.getKey()) && collator->eq(a.getKey(), b.getKey()));
        }

        const internalCollator* collator;
        bool isText;
    };

    /// The key of `bytes` with zeros in every bit that means nothing. A long text key borrows the bytes.
    [[nodiscard]] Key lookupKey(const Ref<unsigned char>& bytes) const {
        if (bytes.length > (fixedSize_ ? sizeof(Key) : TextKey::kMaxBytes)) [[unlikely]] {
            return collator_->makeKey(bytes.data, bytes.length, nullptr);  // throws
        }
        return fixedSize_ ? Collator::makeKey(loadPartialWord(bytes.data, std::min(bytes.length, fixedSize_)))
                          : TextKey::over(bytes);
    }

    const internalCollator* collator_;
    unsigned fixedSize_;
    bool sorted_ = false;
    HashTable<RefList_Write, Hashing> table_;
};

}  // namespace Ombix
