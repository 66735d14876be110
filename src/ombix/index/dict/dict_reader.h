#pragma once

#include "ombix/index/collator/internal_collator.h"
#include "ombix/index/collator/text_key.h"
#include "ombix/index/dict/dict_format.h"

namespace Ombix {

/// Reads a paged dictionary. One that takes less than `limit` bytes of memory is decoded whole when it is opened; of a
/// larger one only the page in use is. Damage throws `File_Corrupt` or `MemBitStream::Corrupt`.
template <class Targ>
class RDict {
public:
    /// A term's position, or the end.
    class Iter {
    public:
        Iter(RDict* dict, std::int64_t pos) : dict_(dict), pos_(pos) {}

        [[nodiscard]] bool isEnd() const { return pos_ >= dict_->term_count_; }
        /// Moves by `n` terms. If there is no such term it goes to the end and answers false.
        bool move(std::int64_t n) {
            const bool exists = n >= -pos_ && n < dict_->term_count_ - pos_;
            pos_ = exists ? pos_ + n : dict_->term_count_;
            return exists;
        }
        [[nodiscard]] std::int64_t diff(const Iter& other) const { return pos_ - other.pos_; }

        // These need a term. A long text key is valid until the dictionary turns to another page.
        [[nodiscard]] Key getKey() const {
            const Page& page = dict_->pageAt(pos_);
            return page.keys[pos_ - page.basePos];
        }
        [[nodiscard]] Targ getTarg(unsigned t) const {
            const Page& page = dict_->pageAt(pos_);
            return page.targs[t][pos_ - page.basePos];
        }
        [[nodiscard]] String keyToString() const { return dict_->collator_->keyToString(getKey()); }

    private:
        RDict* dict_;
        std::int64_t pos_;
    };

    /// The most that one page's keys may need outside their words.
    static constexpr unsigned kMaxKeyStorage = 65535;
    /// What `decode_page` needs at its cursor: it notices an excess only after the key that caused it.
    static constexpr unsigned kPageStorageBytes = kMaxKeyStorage + TextKey::kMaxBytes;

    /// Has no terms until `open`. The file and the collator must outlive it.
    RDict(File* file, std::uint64_t dictPos, internalCollator* collator, unsigned limit)
        : file_(file), dictPos_(dictPos), collator_(collator), limit_(limit) {}
    RDict(const RDict&) = delete;
    RDict& operator=(const RDict&) = delete;

    /// Takes what the dictionary's writer took.
    void open(const std::vector<bool>& targ_increases);

    [[nodiscard]] std::uint64_t getTermCount() const { return term_count_; }
    /// Where the dictionary's first page lies in the file.
    [[nodiscard]] std::uint64_t getStart() const { return page_offsets_.empty() ? dictPos_ : page_offsets_.front(); }

    Iter begin() { return {this, 0}; }
    Iter end() { return {this, term_count_}; }
    /// The first term that is not less than `key`. `*exact`, when given, tells whether it equals the key.
    Iter find(const Key& key, bool* exact);

    /// Appends the `count` terms of a page to `keys` and to each column of `targs`.
    static void decode_page(std::vector<Key>& keys, std::vector<std::vector<Targ>>& targs, const unsigned char* bytes,
                            unsigned length, internalCollator* collator, const std::vector<bool>* increases,
                            const Key* firstKey, unsigned char** cursor, unsigned count);

private:
    /// Decoded terms: those of one page, or all of them.
    struct Page {
        [[nodiscard]] bool holds(std::int64_t pos) const {
            return static_cast<std::size_t>(pos - basePos) < keys.size();
        }

        std::int64_t basePos = 0;
        std::vector<Key> keys;
        std::vector<std::vector<Targ>> targs;
    };

    void decode();
    void readDirectory(const dictHeader& header);
    void readFirstKeys();
    void decodeWhole();
    void read_page(Page& page, std::size_t number);
    const Page& cache_page_num(std::size_t number);
    const Page& find_page_num(std::int64_t pos);
    const Page& pageAt(std::int64_t pos) { return page_.holds(pos) ? page_ : find_page_num(pos); }
    [[nodiscard]] std::size_t lowerBound(const std::vector<Key>& keys, const Key& key) const;

    File* file_;
    std::uint64_t dictPos_;
    internalCollator* collator_;
    unsigned limit_;
    std::vector<bool> targ_increases_;
    std::int64_t term_count_ = 0;

    // An entry for each page.
    std::vector<dict_page_info> raw_page_info_;
    std::vector<std::int64_t> page_first_pos_;
    std::vector<std::uint64_t> page_offsets_;
    std::vector<Key> first_keys_;

    Page page_;
    BytePool keptKeyBytes_;                          ///< of the first keys, and of a whole dictionary's keys
    std::unique_ptr<unsigned char[]> pageKeyBytes_;  ///< of the page decoded last
};

extern template class RDict<OffsetTarg>;

}  // namespace Ombix
