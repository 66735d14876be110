#pragma once

#include <cassert>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Ombix {

/// An open-addressing table with double hashing, over one vector whose size is a power of two.
///
/// `T()` is a free slot and answers `isEmpty()`. The context answers `hash(entry)` and `equal(entry, entry)`.
/// Text columns are stored in slot order, so sizing, probing and rehashing are part of that format.
template <class T, class Context = typename T::Hashing>
class HashTable {
public:
    explicit HashTable(Context context = Context(), unsigned n = 0) : context_(context) { init(n, kDefaultLoad); }

    /// Empties the table and sizes it for `n` entries. A `load` of 0 keeps the load factor.
    void init(unsigned n, float load) {
        const double factor = load != 0 ? load : load_;
        const auto needed = static_cast<std::uint64_t>(n / factor);
        unsigned log2 = kMinLog2;
        while (std::uint64_t{1} << log2 < needed) {
            if (++log2 == 32) {
                throw std::length_error("hash table too large");
            }
        }
        entries_.assign(std::size_t{1} << log2, T());
        load_ = static_cast<float>(factor);
        log2_ = log2;
        mask_ = (1U << log2) - 1;
        limit_ = static_cast<unsigned>((mask_ + 1) * factor);
        count_ = 0;
    }

    /// The entry that equals `key`, or the free slot where it would go.
    T& find(const T& key) { return entries_[probe(key, context_.hash(key))]; }

    /// Stores `entry` unless an equal one is there, and returns whichever the table now holds.
    T& insert(const T& entry) {
        if (count_ > limit_) {
            rehash();
        }
        T& slot = find(entry);
        if (slot.isEmpty()) {
            slot = entry;
            ++count_;
        }
        return slot;
    }

    [[nodiscard]] unsigned size() const { return count_; }
    /// Every slot, free ones included. Reordering them ends the lookups until the next `init`.
    std::vector<T>& entries() { return entries_; }

private:
    static constexpr float kDefaultLoad = 0.8F;
    static constexpr unsigned kMinLog2 = 6;

    [[nodiscard]] unsigned probe(const T& key, std::uint32_t hash) const {
        // An odd step visits every slot, and the load limit keeps one free.
        unsigned slot = hash & mask_;
        while (!entries_[slot].isEmpty() && !context_.equal(entries_[slot], key)) {
            slot = (slot + (hash >> log2_ | 1)) & mask_;
        }
        return slot;
    }

    void rehash() {
        HashTable larger(context_);
        larger.init(mask_ + 2, load_);
        for (const T& entry : entries_) {
            if (!entry.isEmpty()) {
                larger.find(entry) = entry;
            }
        }
        larger.count_ = count_;
        *this = std::move(larger);
    }

    Context context_;
    float load_ = kDefaultLoad;
    unsigned log2_ = 0;
    unsigned limit_ = 0;
    unsigned mask_ = 0;
    unsigned count_ = 0;
    std::vector<T> entries_;
};

}  // namespace Ombix
