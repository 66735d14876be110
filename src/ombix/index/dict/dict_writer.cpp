/*
 * Packs ascending terms into bit-coded pages in memory and writes them all in finish(), followed
 * by the header, the directory and the first keys. add() tries to append to the current page and
 * opens a new one when the term does not fit. A page's first term depends on no other page: its
 * key goes to firstKeys_ and its targets are coded against zero. The current page's keys and
 * targets are kept as bases for the next term.
 */
#include "ombix/index/dict/dict_writer.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "ombix/index/dict/dict_reader.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

WDict::WDict(const internalCollator* collator, File* file, std::vector<bool> targ_increases)
    : collator_(collator->duplicate()),
      file_(file),
      targ_increases_(std::move(targ_increases)),
      targs_(targ_increases_.size()) {}

void WDict::add(const Key& key, const std::vector<OffsetTarg>& targ) {
    assert(targ.size() == targ_increases_.size());
    if (pages_.empty() || !appendToPage(key, targ)) {
        startPage(key, targ);
    }
    // Marks the end of the last complete term. Bits that a refused term leaves behind lie beyond
    // it and are cut off by closePage().
    pageBits_ = stream_.getBitPos();

    const internalCollator& collator = *collator_.constData();
    dict_page_info& info = directory_.back();
    ++info.keyCount;
    info.key32Storage += collator.getKey32Storage(key);
    info.key64Storage += collator.getKey64Storage(key);
    keys_.push_back(collator.copyKey(key, &keyBytes_));
    for (std::size_t t = 0; t < targ.size(); ++t) {
        targs_[t].push_back(targ[t]);
    }
}

bool WDict::appendToPage(const Key& key, const std::vector<OffsetTarg>& targ) {
    internalCollator& collator = *collator_.data();
    // A reader trusts this sum for text, so it must not wrap.
    const unsigned storage = directory_.back().key32Storage + collator.getKey32Storage(key);
    // The sum is kept in 16 bits, so 65500 bytes plus a key of 40 start a new page.
    if (collator.getFixedSize() == 0 && storage > std::numeric_limits<std::uint16_t>::max()) {
        return false;
    }
    bool fits = collator.makeDeltaKey(keys_.back(), key, &stream_);
    for (std::size_t t = 0; fits && t < targ.size(); ++t) {
        fits = targ[t].writeDelta(&stream_, targ_increases_[t] ? targs_[t].back() : OffsetTarg());
    }
    return fits;
}

void WDict::startPage(const Key& key, const std::vector<OffsetTarg>& targ) {
    if (!pages_.empty()) {
        closePage();
    }
    stream_.setBuf(pages_.emplace_back(std::make_unique<PageBytes>())->data(), kDictPageBytes);
    for (const OffsetTarg& value : targ) {
        value.writeDelta(&stream_, OffsetTarg());
    }
    const Ref<unsigned char> firstKey = firstKeys_.copy(collator_.constData()->getKeyBytes(&key));
    directory_.push_back({.firstKeyLength = static_cast<std::uint16_t>(firstKey.length)});
    // The reader resets its collator at each page start too. Both must code the second key from
    // the same state.
    collator_.data()->reset();
}

void WDict::closePage() {
    // Rounds up to whole bytes: 1003 bits take 126, and the last of them keeps its low 3 bits.
    directory_.back().byteLength = static_cast<std::uint16_t>(bytesForBits(pageBits_));
    if (pageBits_ % 8 != 0) {
        // The term that did not fit may have left bits there.
        (*pages_.back())[pageBits_ / 8] &= lowMask(pageBits_ % 8);
    }
    header_.pageBytes += directory_.back().byteLength;
    // Must come after the length and the last byte are final, but before the page's terms are
    // cleared, since it compares against them.
    assert(pageReadsBack());

    keys_.clear();
    keyBytes_.clear();
    for (auto& column : targs_) {
        column.clear();
    }
}

// Decodes the finished page with the reader's own code and compares the result with the terms that
// were added. The first key is passed in, as the page's bits do not contain it.
bool WDict::pageReadsBack() {
    const dict_page_info& info = directory_.back();
    std::vector<unsigned char> storage(RDict<OffsetTarg>::kPageStorageBytes);
    unsigned char* cursor = storage.data();
    std::vector<Key> keys;
    std::vector<std::vector<OffsetTarg>> targs(targs_.size());
    internalCollator* collator = collator_.data();
    RDict<OffsetTarg>::decode_page(keys, targs, pages_.back()->data(), info.byteLength, collator, &targ_increases_,
                                   &keys_.front(), &cursor, info.keyCount);
    const auto sameKey = [collator](const Key& k1, const Key& k2) { return collator->eq(k1, k2); };
    return targs == targs_ && std::equal(keys.begin(), keys.end(), keys_.begin(), keys_.end(), sameKey);
}

std::uint64_t WDict::finish() {
    if (pages_.empty()) {
        return 0;
    }
    closePage();
    // The header holds this length in 32 bits. Checking it here fails before anything is written.
    checkWritten(firstKeys_.size() <= std::numeric_limits<std::uint32_t>::max(), file_);
    header_.pageCount = static_cast<std::uint32_t>(pages_.size());
    header_.firstKeyBytes = static_cast<std::uint32_t>(firstKeys_.size());

    for (std::size_t page = 0; page < pages_.size(); ++page) {
        writeOrThrow(file_, pages_[page]->data(), directory_[page].byteLength);
    }
    // The position is the header's, not the first page's: the reader seeks here and finds the
    // pages by counting back pageBytes.
    const std::uint64_t position = file_->getPos();
    checkWritten(file_->write(header_), file_);
    for (const dict_page_info& info : directory_) {
        checkWritten(file_->write(info), file_);
    }
    checkWritten(firstKeys_.write(file_) && file_->drain(), file_);
    return position;
}

}  // namespace Ombix
