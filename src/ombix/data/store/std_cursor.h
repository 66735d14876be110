#pragma once

#include <optional>
#include <span>
#include <unordered_set>

#include "ombix/data/class_tree.h"
#include "ombix/data/store/page_reader.h"
#include "ombix/data/store/store_error.h"

namespace Ombix {

/// Reads a record store. T, the information kept with each kind, is `std_ct_info` or derives from it.
///
/// Damage throws `File_Corrupt`. The cursor then stands on the root of the record that failed, and can be moved to
/// another.
template <class T>
class stdCursor final : public SCursor::Impl {
public:
    using cantOpen = Store_Cant_Open;
    using SStatus = SCursor::SStatus;

    /// One step of a walk, and the content of the element that it reaches.
    struct Step {
        SStatus status;
        Ref<unsigned char> content;
    };

    /// Opens the files that "dt", "di" and "dd" name. It reads no page yet.
    explicit stdCursor(const Configuration& config);
    /// Reads the pages that a writer has written so far, with the writer's own class tree.
    stdCursor(const classTreeNode<T>& tree, const File& di, const File& dd, const StoreHeader& header);
    /// The copy reads the same open files with decoders of its own, and stands where `other` stands.
    stdCursor(const stdCursor& other);
    stdCursor& operator=(const stdCursor&) = delete;

    [[nodiscard]] SharedImpl* clone() const override { return new stdCursor(*this); }
    SStatus getContent(std::int64_t* value) override;
    SStatus getContent(String* text) override;
    SStatus getContent(Ref<unsigned char>* bytes) override;
    SStatus next() override;
    [[nodiscard]] const Configuration& getNodeConfig() const override { return kind_->config; }
    [[nodiscard]] unsigned getID() const override { return kind_->id; }
    bool classTreeTraverse(SCursor::classTreeDoThis* visitor) override;
    SCursor::classTreeNodeInfo getClassTreeNodeInfo() override { return kind_->info.nodeInfo; }
    bool getPosition(SCursor::Axis axis, std::uint64_t* position, std::uint64_t* count) const override;
    bool move(bool /*flag*/, const String& /*text*/, int /*number*/) override { return false; }
    bool move(SCursor::Axis axis, std::int64_t n) override;
    bool traverse(SCursor::nodeDoThis& visitor) override;

    [[nodiscard]] std::uint64_t getRecordCount() const { return header_.recordCount; }
    /// To the root of record `n`, from anywhere. False, without moving, if there is no such record.
    bool loadRecord(std::uint64_t n);
    /// The next step within the record that was loaded; nothing at its end.
    std::optional<Step> readStep();
    /// Whether the records from `firstRecord` to the last read as `expected`. Each ends in a `STATUS_NEXT`.
    [[nodiscard]] bool checkPage(std::uint64_t firstRecord, std::span<const Step> expected);

private:
    using Kind = typename classTreeNode<T>::node;
    enum class State { Outside, InRecord, Exhausted };

    void setDecoders();
    [[nodiscard]] unsigned level() const { return state_ == State::InRecord ? kind_->depth + 1 : 0; }
    [[nodiscard]] bool hasContent() const { return contentAhead_ && pendingUps_ == 0; }
    [[nodiscard]] bool elementGoesOn() const;
    bool moveLevels(std::int64_t n);

    bool enterRecord(std::uint64_t n);
    void standOnRoot();
    void findRecord();
    template <class Read>
    auto inRecord(Read read);
    const decode* takeContent();
    std::optional<SStatus> advance();
    SStatus enter(const Kind* parent, unsigned id, SStatus status);
    SStatus climb();

    File diFile_;
    File ddFile_;
    StoreHeader header_;
    classTreeNode<T> root_;
    PageReader page_;
    std::unordered_set<std::uint64_t> soundPages_;  ///< those that have been loaded

    State state_ = State::Outside;
    std::optional<std::uint64_t> record_;
    bool found_ = false;  ///< `page_` is reading `record_`
    Kind* kind_ = &root_.get();
    std::span<const structureNode> run_;  ///< the moves that are left of the current run
    unsigned pendingUps_ = 0;
    bool contentAhead_ = false;  ///< a value is next in the stream, for the element reached after `pendingUps_`
    std::uint64_t steps_ = 0;    ///< taken in this record, which is how a copy finds the place
};

/// A new reader of the store that `config` names. The caller owns it.
[[nodiscard]] SCursor::Impl* openStandardCursor(const Configuration& config);

}  // namespace Ombix
