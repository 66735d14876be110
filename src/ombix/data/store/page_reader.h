#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ombix/data/compress/codec.h"
#include "ombix/data/store/store_format.h"
#include "ombix/data/store/structure.h"
#include "ombix/data/structure_cursor.h"
#include "ombix/util/byte_pool.h"

namespace Ombix {

/// What a reader keeps with each kind of the class tree.
struct std_ct_info {
    std::unique_ptr<decode> decoder;  ///< null for a kind that has no content
    structureStore structureDecoder;  ///< empty unless the kind owns a run in the loaded page
    SCursor::classTreeNodeInfo nodeInfo;
};

/// One page of a store at a time: loads its headers into the kinds, and reads the runs and values of its records.
/// Damage throws `File_Corrupt`.
class PageReader {
public:
    /// Gives the kind with these ids, or null.
    using FindKind = std::function<std_ct_info*(const std::vector<unsigned>& path)>;

    /// For the decoders. What they put there outlives the next `load`, so that a value survives the step off its page.
    BytePool* pool() { return &pool_; }

    /// If this throws, no page is loaded.
    void load(std::uint64_t page, const PageExtent& extent, File* dd, const FindKind& findKind);
    [[nodiscard]] bool holds(std::uint64_t page) const { return page_ == page; }
    /// Gives up a page that has been read over many times, so that loading it again empties the pool.
    void limitMemory();

    /// The last record up to `index` that can be begun. Reading it to its end makes the next one so.
    [[nodiscard]] unsigned nearestReachable(unsigned index) const;
    void beginRecord(unsigned index);
    [[nodiscard]] std::span<const structureNode> readRun(const std_ct_info& owner);
    /// The kind's decoder, standing on the next value; null if it has none.
    const decode* readValue(const std_ct_info& kind);
    void endRecord();

private:
    void unload();
    void readSections(const PageExtent& extent, const FindKind& findKind);
    void readKindHeader(std_ct_info* kind);
    void noteValuePositions();

    std::optional<std::uint64_t> page_;
    FileBitStream stream_;
    std::vector<std_ct_info*> kinds_;  ///< those with a header in this page
    std::uint64_t contentStart_ = 0;   ///< a bit of the file
    std::vector<std::uint64_t> recordStarts_;

    // How many values of a column come before a record is known only by reading all the records before it.
    std::vector<decode*> counting_;
    std::vector<unsigned> valuePositions_;  ///< of each of `counting_`, for each record reached so far
    unsigned reached_ = 0;

    unsigned record_ = 0;
    std::uint64_t lastRunBit_ = 0;
    std::size_t runsAtThatBit_ = 0;

    BytePool pool_;
    BytePool previousPool_;
    std::uint64_t bitsRead_ = 0;
};

}  // namespace Ombix
