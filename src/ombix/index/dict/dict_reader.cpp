/*
 * Opens a dictionary by reading its header, the page directory and the first key of each page, and
 * then looks up a term by binary search over those first keys and again inside one decoded page.
 * Decoded terms live in page_, which either gathers all pages at opening or is replaced on demand.
 * Long keys of the page decoded last lie in one shared buffer, so reading another page overwrites
 * them. Lengths, sums and key order are checked while reading, since the searches and buffer sizes
 * depend on them.
 */
#include "ombix/index/dict/dict_reader.h"

#include <algorithm>

#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

/// What a decoded term is reckoned to take in memory, besides the bytes of a long key.
constexpr std::uint64_t kBytesPerTerm = 16;

/// A term takes two bits at the least.
constexpr unsigned kMaxTermsPerByte = 4;

}  // namespace

template <class Targ>
void RDict<Targ>::open(const std::vector<bool>& targ_increases) {
    targ_increases_ = targ_increases;
    decode();
}

template <class Targ>
void RDict<Targ>::decode() {
    checkSound(file_->seek(dictPos_), file_);
    readDirectory(readOrThrow<dictHeader>(file_));
    readFirstKeys();
    pageKeyBytes_ = std::make_unique_for_overwrite<unsigned char[]>(kPageStorageBytes);
    page_.targs.resize(targ_increases_.size());

    // The last page's first position plus its own count gives the total. readDirectory() has
    // refused a directory without pages, so back() is valid.
    const std::int64_t terms = page_first_pos_.back() + raw_page_info_.back().keyCount;
    std::uint64_t memory = terms * kBytesPerTerm;
    for (const dict_page_info& info : raw_page_info_) {
        memory += info.key32Storage;
    }
    // With 1000 terms and 500 bytes of long keys the estimate is 1000 * 16 + 500 = 16500, so a
    // limit of 16501 decodes everything and one of 16500 works page by page.
    if (memory < limit_) {
        decodeWhole();
    }
    // Set last, so a dictionary whose first opening throws still has no terms.
    term_count_ = terms;
}

template <class Targ>
void RDict<Targ>::readDirectory(const dictHeader& header) {
    checkSound(header.pageCount > 0 && header.pageBytes <= dictPos_, file_);
    const unsigned maxKeyBytes = collator_->getFixedSize() ? sizeof(Key) : TextKey::kMaxBytes;
    // The pages end exactly where the header begins, so their start follows from their total
    // length.
    std::uint64_t offset = dictPos_ - header.pageBytes;
    std::int64_t position = 0;
    std::uint64_t firstKeyBytes = 0;
    for (std::uint32_t page = 0; page < header.pageCount; ++page) {
        const auto info = readOrThrow<dict_page_info>(file_);
        checkSound(info.byteLength <= kDictPageBytes && info.keyCount > 0 &&
                       info.keyCount <= kMaxTermsPerByte * info.byteLength && info.firstKeyLength <= maxKeyBytes,
                   file_);
        raw_page_info_.push_back(info);
        // exchange() stores the old value and advances the running one: pages of 100 and 80 bytes
        // from offset 5000 get offsets 5000 and 5100, and the sum ends at 5180, which must be
        // dictPos_.
        page_offsets_.push_back(std::exchange(offset, offset + info.byteLength));
        page_first_pos_.push_back(std::exchange(position, position + info.keyCount));
        firstKeyBytes += info.firstKeyLength;
    }
    checkSound(offset == dictPos_ && firstKeyBytes == header.firstKeyBytes, file_);
}

template <class Targ>
void RDict<Targ>::readFirstKeys() {
    for (const dict_page_info& info : raw_page_info_) {
        unsigned char* bytes = nullptr;
        checkSound(file_->get(&bytes, info.firstKeyLength) == info.firstKeyLength, file_);
        const Key key = collator_->makeKey(bytes, info.firstKeyLength, &keptKeyBytes_);
        // The binary search over pages needs first keys that strictly ascend.
        checkSound(first_keys_.empty() || collator_->lt(first_keys_.back(), key), file_);
        first_keys_.push_back(key);
    }
}

template <class Targ>
void RDict<Targ>::decodeWhole() {
    for (std::size_t number = 0; number < raw_page_info_.size(); ++number) {
        read_page(page_, number);
        // read_page() appends, and page_.basePos stays 0, so this page's keys start at its first
        // position. They must move to the lasting pool before the next page reuses the buffer.
        for (auto key = page_.keys.begin() + page_first_pos_[number]; key != page_.keys.end(); ++key) {
            *key = collator_->copyKey(*key, &keptKeyBytes_);
        }
    }
    // page_ now holds every position, so no page is read again and the buffer can go.
    pageKeyBytes_.reset();
}

template <class Targ>
void RDict<Targ>::read_page(Page& page, std::size_t number) {
    const dict_page_info& info = raw_page_info_[number];
    unsigned char* bytes = nullptr;
    checkSound(file_->seek(page_offsets_[number]) && file_->get(&bytes, info.byteLength) == info.byteLength, file_);

    unsigned char* cursor = pageKeyBytes_.get();
    decode_page(page.keys, page.targs, bytes, info.byteLength, collator_, &targ_increases_, &first_keys_[number],
                &cursor, info.keyCount);
    const bool isLast = number + 1 == first_keys_.size();
    // The memory estimate in decode() relied on key32Storage, so the page may not use more. Its
    // last key must also lie below the next page's first, or find() would choose the wrong page.
    checkSound(cursor - pageKeyBytes_.get() <= info.key32Storage &&
                   (isLast || collator_->lt(page.keys.back(), first_keys_[number + 1])),
               file_);
}

template <class Targ>
void RDict<Targ>::decode_page(std::vector<Key>& keys, std::vector<std::vector<Targ>>& targs, const unsigned char* bytes,
                              unsigned length, internalCollator* collator, const std::vector<bool>* increases,
                              const Key* firstKey, unsigned char** cursor, unsigned count) {
    MemBitStream stream(const_cast<unsigned char*>(bytes), length);
    const unsigned char* storage = *cursor;
    // Key coding starts afresh on each page, as it does in the writer, so pages can be decoded in
    // any order.
    collator->reset();
    for (unsigned term = 0; term < count; ++term) {
        const bool isFirst = term == 0;
        const Key key =
            isFirst ? collator->copyKey(*firstKey, cursor) : collator->makeAbsKey(keys.back(), &stream, cursor);
        bool isSound = (isFirst || collator->lt(keys.back(), key)) && *cursor - storage <= kMaxKeyStorage;
        keys.push_back(key);

        for (std::size_t t = 0; t < targs.size(); ++t) {
            // An increasing column is coded against the previous term's value, others against
            // zero: 100 and then 130 use the bases 0 and 100. A result below its base means that
            // the sum wrapped.
            const Targ base = !isFirst && (*increases)[t] ? targs[t].back() : Targ();
            targs[t].emplace_back().readDelta(&stream, base);
            isSound = isSound && targs[t].back().get() >= base.get();
        }
        if (!isSound) {
            throw MemBitStream::Corrupt(stream.getBitPos());
        }
    }
    stream.checkNoOverrun();
}

template <class Targ>
auto RDict<Targ>::cache_page_num(std::size_t number) -> const Page& {
    if (!page_.holds(page_first_pos_[number])) {
        // No page is cached while the next one may still turn out to be damaged.
        page_.keys.clear();
        Page page{page_first_pos_[number], {}, std::vector<std::vector<Targ>>(targ_increases_.size())};
        read_page(page, number);
        page_ = std::move(page);
    }
    return page_;
}

template <class Targ>
auto RDict<Targ>::find_page_num(std::int64_t pos) -> const Page& {
    const auto after = std::upper_bound(page_first_pos_.begin(), page_first_pos_.end(), pos);
    // upper_bound() gives the first page that starts after `pos`, so the one before it holds the
    // term. With first positions 0, 100 and 250, `pos` 100 yields index 2 and thus page 1. `pos`
    // must not be negative.
    return cache_page_num(after - page_first_pos_.begin() - 1);
}

template <class Targ>
std::size_t RDict<Targ>::lowerBound(const std::vector<Key>& keys, const Key& key) const {
    const auto isLess = [this](const Key& a, const Key& b) { return collator_->lt(a, b); };
    return std::lower_bound(keys.begin(), keys.end(), key, isLess) - keys.begin();
}

template <class Targ>
auto RDict<Targ>::find(const Key& key, bool* exact) -> Iter {
    // Counts the pages whose first key is less than `key`. Unless the next page starts with the
    // key itself, the term can only be in the last of these.
    const std::size_t pagesBefore = lowerBound(first_keys_, key);
    bool isEqual = pagesBefore < first_keys_.size() && collator_->eq(first_keys_[pagesBefore], key);
    std::int64_t pos = isEqual ? page_first_pos_[pagesBefore] : 0;
    if (!isEqual && pagesBefore > 0) {
        const Page& page = cache_page_num(pagesBefore - 1);
        const std::size_t index = lowerBound(page.keys, key);
        isEqual = index < page.keys.size() && collator_->eq(page.keys[index], key);
        // The index may be one past the page's keys when `key` falls between two pages. The
        // position is then the next page's first term, or the end.
        pos = page.basePos + static_cast<std::int64_t>(index);
    }
    if (exact) {
        *exact = isEqual;
    }
    return {this, pos};
}

template class RDict<OffsetTarg>;

}  // namespace Ombix
