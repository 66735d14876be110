#pragma once

#include "ombix/index/collator/internal_collator.h"
#include "ombix/index/dict/dict_format.h"

namespace Ombix {

/// Writes a paged dictionary. The pages stay in memory until `finish`, so the file is free for other data till then.
class WDict {
public:
    /// `targ_increases` has an entry for each target of a term: whether it never falls from one term to the next.
    WDict(const internalCollator* collator, File* file, std::vector<bool> targ_increases);

    /// Keys must strictly ascend. Nothing of `key` is needed after the call.
    void add(const Key& key, const std::vector<OffsetTarg>& targ);

    /// Writes the dictionary and returns its position, or writes nothing and returns 0 if it has no term.
    /// Throws `File_Cant_Write`.
    std::uint64_t finish();

private:
    using PageBytes = std::array<unsigned char, kDictPageBytes>;

    bool appendToPage(const Key& key, const std::vector<OffsetTarg>& targ);
    void startPage(const Key& key, const std::vector<OffsetTarg>& targ);
    void closePage();
    [[nodiscard]] bool pageReadsBack();

    SharedPointer<internalCollator> collator_;  ///< a clone: readers may use the original in the middle of a page
    File* file_;
    std::vector<bool> targ_increases_;

    dictHeader header_;
    std::vector<dict_page_info> directory_;
    std::vector<std::unique_ptr<PageBytes>> pages_;
    BytePool firstKeys_;

    // The current page and its terms, targets by column.
    MemBitStream stream_{nullptr, 0};
    unsigned pageBits_ = 0;
    std::vector<Key> keys_;
    BytePool keyBytes_;
    std::vector<std::vector<OffsetTarg>> targs_;
};

}  // namespace Ombix
