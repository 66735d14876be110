/*
 * Runs queries and gathers what they find into result pages. Both searches evaluate the query
 * against the table's row count and leave the rest to copyRows, where the table reports the cells
 * of the matches to a writer that counts rows. Listing terms fills the caller's record directly,
 * with one piece per term.
 */
#include "ombix/index/search.h"

#include <array>

#include "ombix/index/result.h"

namespace Ombix {

namespace {

/// Appends the text of each term to a result.
class for_each_term final : public Index::forEachAct {
public:
    for_each_term(const Collator* collator, Ombix_Result* result) : collator_(collator), result_(result) {}

    bool onTerm(const Key& key, std::uint64_t /*number*/) override {
        Buf<unsigned short> buf(text_.data(), kMaxUnits);
        const std::size_t length = unitsBeforeZero(text_.data(), collator_->keyToString(key, &buf));
        // The array is reused for each term, so the 0 must be set anew; the array's extra unit
        // leaves room for it after 128 units.
        text_[length] = 0;
        addPiece(result_, text_.data(), (length + 1) * sizeof text_[0]);
        ++result_->count;
        return true;
    }

private:
    static constexpr unsigned kMaxUnits = 128;

    const Collator* collator_;
    Ombix_Result* result_;
    std::array<unsigned short, kMaxUnits + 1> text_{};
};

Ombix_Result copyRows(TableCursor& table, RefListCursor rows, std::uint64_t from, std::uint64_t count) {
    // Zeroed first, so that destroyResult finds no pages to release if initResult throws.
    Ombix_Result result{};
    try {
        initResult(&result, table.getColumnCount());
        tc_for_each_ref writer(result.columns, &result);
        table.forEach(&writer, &rows, from, count);
    } catch (...) {
        destroyResult(result);
        throw;
    }
    return result;
}

}  // namespace

Ombix_Result searchListTable(const IndexList& list, TableCursor& table, String query, std::uint64_t from,
                             std::uint64_t count) {
    return copyRows(table, list.eval(query, table.getRowCount()), from, count);
}

Ombix_Result searchTable(const Index& index, TableCursor& table, String query, std::uint64_t from,
                         std::uint64_t count) {
    return copyRows(table, index.eval(query, table.getRowCount()), from, count);
}

void Index::getTerms(std::uint64_t from, std::uint64_t count, bool /*unused*/, Ombix_Result* result) const {
    initResult(result, 0);
    for_each_term writer(getCollator(), result);
    forEachTerm(from, count, &writer);
}

}  // namespace Ombix
