/*
 * Packs cells into pages of fixed size as rows, each a bitmap followed by values. Every piece
 * passes through addPiece, which fills the last page and has addPage start another when the room
 * runs out. The first cell of a new row makes addCell lay down a cleared bitmap; each cell then
 * sets its bit there and appends its value. Values carry no column number, so a row's cells must
 * arrive together and in column order.
 */
#include "ombix/index/result.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ombix/util/bits.h"

namespace Ombix {

namespace {

/// The page table grows by this many entries at a time.
constexpr unsigned kPageTableStep = 256;

}  // namespace

Ombix_ResultPage* initResult(Ombix_Result* result, unsigned columns) {
    *result = {.columns = columns, .count = 0, .pages = 0, .pageTable = nullptr};
    return addPage(result);
}

Ombix_ResultPage* addPage(Ombix_Result* result) {
    auto page = std::make_unique_for_overwrite<unsigned char[]>(OMBIX_PAGE_BYTES);
    // No capacity is stored: the table is full exactly when `pages` is a multiple of the step, so
    // 0 pages allocate 256 entries and 256 pages allocate 512.
    if (result->pages % kPageTableStep == 0) {
        auto* larger = new Ombix_ResultPage[std::size_t{result->pages} + kPageTableStep];
        std::copy_n(result->pageTable, result->pages, larger);
        delete[] std::exchange(result->pageTable, larger);
    }
    // Both allocations are behind us, so a failure in either has left the record as it was.
    Ombix_ResultPage* entry = &result->pageTable[result->pages++];
    *entry = {.used = 0, .data = page.release()};
    return entry;
}

unsigned char* addPiece(Ombix_Result* result, const void* bytes, std::size_t length) {
    if (length > OMBIX_PAGE_BYTES) {
        throw Bounds_Error(static_cast<std::int64_t>(length), OMBIX_PAGE_BYTES);
    }
    Ombix_ResultPage* page = result->pages > 0 ? &result->pageTable[result->pages - 1] : nullptr;
    // With 65,530 bytes used, a piece of 10 would end at 65,540, so it goes to a new page and the
    // last 6 bytes stay unused.
    if (!page || page->used + length > OMBIX_PAGE_BYTES) {
        page = addPage(result);
    }
    unsigned char* piece = page->data + page->used;
    if (bytes) {
        std::memcpy(piece, bytes, length);
    }
    page->used += length;
    return piece;
}

void destroyResult(const Ombix_Result& result) noexcept {
    for (unsigned i = 0; i < result.pages; ++i) {
        delete[] result.pageTable[i].data;
    }
    delete[] result.pageTable;
}

void for_each_ref::beginRow(std::uint64_t row) {
    const unsigned bitmapBytes = bytesForBits(columns_);
    bitmap_ = addPiece(result_, nullptr, bitmapBytes);
    std::fill_n(bitmap_, bitmapBytes, 0);
    row_ = row;
    onNewRow(result_);
}

void for_each_ref::addCell(std::uint64_t row, unsigned column, const void* bytes, std::size_t length) {
    if (column >= columns_) {
        throw Bounds_Error(column, std::int64_t{columns_} - 1);
    }
    // `row_` starts as 0, so only the null bitmap tells that row 0 has not begun.
    if (!bitmap_ || row != row_) {
        beginRow(row);
    }
    bitmap_[column / 8] |= 1U << column % 8;
    addPiece(result_, bytes, length);
}

bool for_each_ref::cellBytes(std::uint64_t row, unsigned column, const Ref<unsigned char>* bytes) {
    addCell(row, column, bytes->data, bytes->length);
    return true;
}

bool for_each_ref::cellTime(std::uint64_t row, unsigned column, Time time) {
    const std::uint32_t number = time.getHMSF(0);
    addCell(row, column, &number, sizeof number);
    return true;
}

bool for_each_ref::cellDate(std::uint64_t row, unsigned column, Date date) {
    const std::int32_t number = date.getYMD();
    addCell(row, column, &number, sizeof number);
    return true;
}

bool for_each_ref::cellInt(std::uint64_t row, unsigned column, std::int64_t value) {
    addCell(row, column, &value, sizeof value);
    return true;
}

bool for_each_ref::cellString(std::uint64_t row, unsigned column, const Ref<unsigned short>* text) {
    const unsigned short terminator = 0;
    const std::size_t units = unitsBeforeZero(text->data, text->length);
    addCell(row, column, text->data, units * sizeof terminator);
    // As a separate piece the terminator may land on the next page, so a text of 32,768 units,
    // which fills a page, is still accepted.
    addPiece(result_, &terminator, sizeof terminator);
    return true;
}

}  // namespace Ombix
