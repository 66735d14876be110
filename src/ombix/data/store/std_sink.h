#pragma once

#include <unordered_map>

#include "ombix/data/store/sink.h"
#include "ombix/data/store/std_cursor.h"

namespace Ombix {

/// Writes a record store, and reads every page back to check it. It prints its progress on standard output.
///
/// The first text that comes with a kind describes it for good. Content that the kind cannot hold is left out. Events
/// answer false, and change nothing, once "max" records are written, after `close` and after a failed write.
class stdSink final : public Sink, public Configurable {
public:
    static constexpr unsigned kRecordsPerPage = 2048;

    /// A file is not named or cannot be created; `why` tells which.
    class cantOpen : public Exception {
    public:
        explicit cantOpen(const Exception& cause) : Exception("Can't open Standard Sink.", cause) {}
    };

    /// What the writer keeps with each kind. The base serves the check of each page.
    struct ct_info : std_ct_info {
        std::unique_ptr<encode> encoder;  ///< made when content first arrives
        structureBuilder builder;
        bool hadContent = false;
    };

    /// Creates or empties the files that "dt", "di" and "dd" name.
    explicit stdSink(const Configuration& config);
    /// Closes the store. Only `close` tells whether that worked.
    ~stdSink() override;

    /// An element whose text is malformed throws `XML_Error`, and one whose id or depth no class tree can hold throws
    /// `File_Cant_Write`. Neither harms the record. Kinds that are only together too much for a class tree fail
    /// `close`.
    bool startChild(const elementWithID& element, Ref<unsigned char> content) override;
    bool startChild(const Element& element, Ref<unsigned char> content) override;
    bool addOther(unsigned /*first*/, unsigned /*second*/) override { return false; }
    bool nextSibling(const elementWithID& element, Ref<unsigned char> content) override;
    bool nextSibling(const Element& element, Ref<unsigned char> content) override;
    /// False at depth 0.
    bool endElement(Ref<unsigned char> content) override;
    [[nodiscard]] unsigned depth() const override { return depth_; }
    /// Completes the store with the records that have been ended. After a failed write it answers false, and the
    /// files stay such that no reader opens them.
    bool close() override;

private:
    using CheckCursor = stdCursor<ct_info>;
    enum class State { Open, Full, Closed, Failed };

    /// An element's text, parsed.
    struct Description {
        String tag;
        String xml;  ///< with every named value as an attribute
    };

    struct Event {
        SCursor::SStatus status;
        std::optional<unsigned> id;      ///< none: by tag
        const Description* description;  ///< null on the way up
        Ref<unsigned char> content;
    };

    /// A run of the page, and what follows it.
    struct node {
        structureBuilder* owner;
        encode* encoder;  ///< null at the end of a record
    };

    bool beginElement(SCursor::SStatus status, std::optional<unsigned> id, const Element& element,
                      Ref<unsigned char> content);
    const Description* describe(const String& xml);
    bool endRecord();
    void commit(const Event& event);
    StructureCode moveTo(const Event& event);
    bool record(Ref<unsigned char> content);

    void writePage();
    bool writeHeaders(MemBitStream* stream);
    bool writeContent(MemBitStream* stream, std::vector<unsigned>* lengths);
    void checkPage();
    void resetPage();

    File dtFile_;
    File diFile_;
    File ddFile_;
    State state_ = State::Open;
    std::uint64_t max_;
    std::uint64_t recordCount_ = 0;

    // The open record, which reaches the tree and the encoders only when it ends.
    std::vector<Event> events_;
    BytePool eventPool_;
    unsigned depth_ = 0;
    std::unordered_map<QString, Description> descriptions_;

    // The open page.
    BytePool pagePool_;
    classTreeNode<ct_info> tree_;
    structureBuilder* owner_ = &tree_.getInfo()->builder;
    std::vector<node> items_;
    std::vector<CheckCursor::Step> steps_;  ///< what a reader must find
};

}  // namespace Ombix
