/*
 * Turns lists built in memory into their stored bytes. Pages before the newest are full to the
 * last bit, so their data bytes, written one after another, form one unbroken bit stream. The
 * newest page goes through `writeTail`, which ends the list, and a single reference takes the same
 * way on a temporary page.
 */
#include "ombix/index/reflist/ref_list_write.h"

#include <algorithm>
#include <optional>

#include "ombix/util/checked_io.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

namespace {

/// Writes the end of a list: its last page, the extra of its last run if it has runs, and the ones that fill the byte.
void writeTail(File* file, const LoadSmallIntList& page, std::optional<unsigned> extra) {
    // The page may be full, so 8 spare bytes take the extra and the filling ones. Working on a
    // copy leaves the list unchanged.
    std::array<unsigned char, LoadSmallIntList::kDataBytes + 8> bytes{};
    std::copy_n(page.getBytes(), LoadSmallIntList::kDataBytes, bytes.begin());
    MemBitStream stream(bytes.data(), bytes.size());
    stream.seek(page.getBitCount());
    // For 3, 4, 5, 9 the pages hold 3 2 3, and the pending 0 is added here.
    if (extra) {
        stream.addVar(*extra);
    }
    stream.fillByte();
    writeOrThrow(file, bytes.data(), stream.getBytePos());
}

}  // namespace

unsigned LoadSmallIntList::addVarSplit(unsigned v, std::uint64_t* rest) {
    const BitField code = encodeVar(v);
    // With 240 of 248 bits used, a 12-bit code leaves its low 8 bits here and its high 4 in
    // `*rest`.
    const unsigned fitting = std::min(code.length, kDataBits - getBitCount());
    addBits(fitting, code.value & lowMask(fitting));
    *rest = code.value >> fitting;
    return code.length - fitting;
}

refListNode::refListNode(unsigned first, ListPagePool* pages, bool rle)
    : oldest_(pages->create()), newest_(oldest_), last_(first), rle_(rle) {
    newest_->addVar(first);
}

void refListNode::putAcrossPages(unsigned value, ListPagePool* pages) {
    LoadSmallIntList* page = pages->create();
    std::uint64_t rest = 0;
    const unsigned restBits = newest_->addVarSplit(value, &rest);
    page->addBits(restBits, rest);
    // The right-hand assignment runs first, so the old page is linked before `newest_` moves on.
    newest_ = newest_->newer = page;
}

void refListNode::write(File* file) const {
    for (const LoadSmallIntList* page = oldest_; page != newest_; page = page->newer) {
        writeOrThrow(file, page->getBytes(), LoadSmallIntList::kDataBytes);
    }
    writeTail(file, *newest_, rle_ ? std::optional(extra_) : std::nullopt);
}

void RefList_Write::write(File* file, bool rle) const {
    if (!isSingle()) {
        node()->write(file);
        return;
    }
    LoadSmallIntList page;
    page.addVar(singleRef());
    writeTail(file, page, rle ? std::optional(0U) : std::nullopt);
}

void buildPools::reset() {
    // `isInUse` is left as it was.
    keys.deleteAll();
    nodes.clear();
    pages.clear();
}

}  // namespace Ombix
