/*
 * Turns the events of a walk into the files of a store, one page at a time. Events wait in
 * `events_` until their record ends; `endRecord` then commits them, which moves through the class
 * tree, adds moves to the builder of the kind that owns the run, and gives content to encoders.
 * `writePage` writes what has gathered, reads it back through a cursor to compare it with
 * `steps_`, and clears the page. `close` writes the last page, the class tree and, at the very
 * end, the header.
 */
#include "ombix/data/store/std_sink.h"

#include <cstdio>

#include "ombix/data/compress/codec_factory.h"
#include "ombix/data/xml.h"

namespace Ombix {

namespace {

// Beyond these a kind could not be saved: each takes a few units of text, and two elements enclose those of depth 1.
constexpr unsigned kMaxKindId = kMaxClassTreeUnits / 5;
constexpr unsigned kMaxKindDepth = kMaxConfigurationDepth - 2;

/// The text of `config` without anything inside the element, which a class tree would read back as child kinds.
String flatten(const Configuration& config) {
    // The shallow clone keeps the attributes of the element but drops its children, so the value
    // of each child is set again under the child's name.
    const QDomElement& element = config;
    Configuration flat(element.cloneNode(false).toElement());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        flat.setValue(child.tagName(), config.getValue(child.tagName()));
    }
    return flat.toString();
}

void closeOrThrow(File& file) {
    if (!file.close()) {
        throw File_Cant_Close(&file);
    }
}

}  // namespace

stdSink::stdSink(const Configuration& config)
    : Configurable(config), max_(static_cast<std::uint64_t>(config.getValueInt("max", -1))) {
    try {
        openStoreFile(dtFile_, config, "dt", File::RandomWriteNew);
        openStoreFile(diFile_, config, "di", File::RandomWriteNew);
        openStoreFile(ddFile_, config, "dd", File::RandomWriteNew);
    } catch (const Exception& cause) {
        throw cantOpen(cause);
    }
    StoreHeader().write(&diFile_);
    // `endRecord` compares after counting up, so a limit of 0 would not be met there. Without
    // "max" the -1 becomes the greatest 64-bit number, which is no limit in practice.
    if (max_ == 0) {
        state_ = State::Full;
    }
}

stdSink::~stdSink() {
    try {
        // No exception may leave a destructor. A caller that has to know of a failure must call
        // `close` itself beforehand.
        stdSink::close();
    } catch (...) {
        // The store is left unfinished, and will not open.
    }
}

bool stdSink::startChild(const elementWithID& element, Ref<unsigned char> content) {
    return beginElement(SCursor::STATUS_DOWN, element.getID(), element, content);
}

bool stdSink::startChild(const Element& element, Ref<unsigned char> content) {
    return beginElement(SCursor::STATUS_DOWN, std::nullopt, element, content);
}

bool stdSink::nextSibling(const elementWithID& element, Ref<unsigned char> content) {
    return depth_ == 0 ? endRecord() : beginElement(SCursor::STATUS_NEXT, element.getID(), element, content);
}

bool stdSink::nextSibling(const Element& element, Ref<unsigned char> content) {
    return depth_ == 0 ? endRecord() : beginElement(SCursor::STATUS_NEXT, std::nullopt, element, content);
}

bool stdSink::beginElement(SCursor::SStatus status, std::optional<unsigned> id, const Element& element,
                           Ref<unsigned char> content) {
    if (state_ != State::Open) {
        return false;
    }
    const unsigned depth = status == SCursor::STATUS_DOWN ? depth_ + 1 : depth_;
    checkWritten(id.value_or(0) <= kMaxKindId && depth <= kMaxKindDepth, &dtFile_);
    // The content is copied because the event is used only when the record ends, long after this
    // call. `depth_` changes last, so that a throw leaves it in step with `events_`.
    events_.push_back({status, id, describe(element.getConfig()), content.data ? eventPool_.copy(content) : content});
    depth_ = depth;
    return true;
}

bool stdSink::endElement(Ref<unsigned char> content) {
    if (state_ != State::Open || depth_ == 0) {
        return false;
    }
    events_.push_back({SCursor::STATUS_UP, std::nullopt, nullptr, content.data ? eventPool_.copy(content) : content});
    --depth_;
    return true;
}

// Parses each distinct text once a page. Events hold pointers to the entries, so `descriptions_`
// must keep them in place as it grows, and may be cleared only together with `events_`.
const stdSink::Description* stdSink::describe(const String& xml) {
    auto known = descriptions_.find(xml);
    if (known == descriptions_.end()) {
        const Configuration config(xml);
        known = descriptions_.emplace(xml, Description{config.getValue("tag"), flatten(config)}).first;
    }
    return &known->second;
}

bool stdSink::endRecord() {
    if (state_ != State::Open) {
        return false;
    }
    state_ = State::Failed;  // unless all of this succeeds
    for (const Event& event : events_) {
        commit(event);
    }
    events_.clear();
    eventPool_.clear();
    // The end code closes whichever run is in progress. The null encoder marks the end of the
    // record for `writeContent`, and the next record starts with a run of the root kind.
    owner_->add({SC_END_RECORD, 0});
    items_.push_back({owner_, nullptr});
    steps_.push_back({SCursor::STATUS_NEXT, {}});
    owner_ = &tree_.getInfo()->builder;

    // With a limit of 3, the third record is kept and its page written even if not full, and the
    // answer is false.
    const bool full = ++recordCount_ == max_;
    if (full || recordCount_ % kRecordsPerPage == 0) {
        writePage();
    }
    state_ = full ? State::Full : State::Open;
    return !full;
}

void stdSink::commit(const Event& event) {
    // The move comes first, as the id, the configuration and the encoder used below are those of
    // the kind it reaches.
    const StructureCode code = moveTo(event);
    const unsigned value = code == SC_UP ? 0 : tree_.getId();
    if (event.description && !tree_.get().config && !!event.description->xml) {
        tree_.setConfig(event.description->xml);
    }
    if (!record(event.content)) {
        owner_->add({code, value});
        steps_.push_back({event.status, {}});
        return;
    }
    ct_info& kind = *tree_.getInfo();
    owner_->add({code | structureNode::kEndsRun, value});
    items_.push_back({owner_, kind.encoder.get()});
    // The check compares with what the encoder holds, which need not be the bytes passed in.
    steps_.push_back({event.status, pagePool_.copy(kind.encoder->lastRecorded())});
    owner_ = &kind.builder;
}

StructureCode stdSink::moveTo(const Event& event) {
    if (event.status == SCursor::STATUS_UP) {
        tree_.up();
        return SC_UP;
    }
    if (event.status == SCursor::STATUS_DOWN) {
        event.id ? tree_.down(*event.id) : tree_.downToTag(event.description->tag);
        return SC_DOWN;
    }
    event.id ? tree_.moveTo(*event.id) : tree_.moveToTag(event.description->tag);
    return SC_NEXT;
}

/// Hands content to the encoder of the current kind, and tells whether that now holds one value more.
bool stdSink::record(Ref<unsigned char> content) {
    if (!content.data || content.length == 0 || !tree_.get().config) {
        return false;
    }
    ct_info& kind = *tree_.getInfo();
    // The encoder is sought only at the first content of a kind; if there is none, later content
    // is not recorded either. The encoder's own configuration goes into the tree, from which a
    // reader makes its decoder.
    if (!std::exchange(kind.hadContent, true)) {
        kind.encoder = makeEncoder(tree_.get().config, &pagePool_);
        if (kind.encoder) {
            tree_.setConfig(kind.encoder->getConfig().toString());
        }
    }
    return kind.encoder && kind.encoder->add(reinterpret_cast<const char*>(content.data), content.length);
}

void stdSink::writePage() {
    MemBitStream lengths;
    MemBitStream headers;
    MemBitStream content;
    std::vector<unsigned> recordLengths;
    // Notes where the page begins, so it must come before the sections are written. The lengths go
    // first in the file but are made last, since `writeContent` finds them.
    checkWritten(diFile_.write(ddFile_.getPos()), &diFile_);
    checkWritten(
        writeHeaders(&headers) && writeContent(&content, &recordLengths) && writeRecordLengths(&lengths, recordLengths),
        &ddFile_);
    std::printf("recs %u  hdrs %u  cont %u  ", lengths.getBytePos(), headers.getBytePos(), content.getBytePos());
    for (const MemBitStream* section : {&lengths, &headers, &content}) {
        writeOrThrow(&ddFile_, section->getBuf(), section->getBytePos());
    }
    checkPage();
    resetPage();
    std::printf("rec %u  avg size %u\r", static_cast<unsigned>(recordCount_),
                static_cast<unsigned>(ddFile_.getPos() / recordCount_));
}

// Kinds without a run in this page get no header. The reader demands rising paths, so `forEach`
// must visit parents before children and children by number.
bool stdSink::writeHeaders(MemBitStream* stream) {
    std::vector<unsigned> path;
    return tree_.forEach(path, [&](auto& kind) {
        ct_info& info = kind.info;
        return info.builder.isEmpty() || (writeKindPath(stream, path) && info.builder.writeDictionary(stream) &&
                                          (!info.encoder || info.encoder->writeHeader(stream)));
    });
}

bool stdSink::writeContent(MemBitStream* stream, std::vector<unsigned>* lengths) {
    unsigned recordStart = 0;
    for (const node& item : items_) {
        if (!item.owner->writeRunId(stream) || (item.encoder && !item.encoder->writeNext(stream))) {
            return false;
        }
        // Lengths are in bits: records that end at bits 70 and 100 give 70 and 30.
        if (!item.encoder) {
            lengths->push_back(stream->getBitPos() - recordStart);
            recordStart = stream->getBitPos();
        }
    }
    return true;
}

void stdSink::checkPage() {
    checkWritten(ddFile_.drain(), &ddFile_);
    checkWritten(diFile_.drain(), &diFile_);
    CheckCursor cursor(tree_, diFile_, ddFile_, {recordCount_, kRecordsPerPage});
    // If pages held 1000 records, a count of 2000 would give first record 1000, and 2001 would
    // give 2000. Without the subtraction a full page would be looked for one page too far.
    checkSound(cursor.checkPage((recordCount_ - 1) / kRecordsPerPage * kRecordsPerPage, steps_), &ddFile_);
}

void stdSink::resetPage() {
    std::vector<unsigned> path;
    tree_.forEach(path, [](auto& kind) {
        kind.info.builder.reset();
        if (kind.info.encoder) {
            kind.info.encoder->reset();
        }
        return true;
    });
    items_.clear();
    steps_.clear();
    pagePool_.clear();
    events_.clear();
    descriptions_.clear();
}

bool stdSink::close() {
    // A second call, such as the destructor's, repeats the earlier outcome and writes nothing.
    if (state_ == State::Closed || state_ == State::Failed) {
        return state_ == State::Closed;
    }
    state_ = State::Failed;  // unless all of this succeeds
    depth_ = 0;
    // `items_` holds only records that have ended, so the events of an unfinished one are left
    // out.
    if (!items_.empty()) {
        writePage();
    }
    tree_.write(&dtFile_, 0);
    // The header makes the files a store, so it comes after everything else is on the disk.
    closeOrThrow(ddFile_);
    closeOrThrow(dtFile_);
    checkWritten(diFile_.flush(), &diFile_);
    StoreHeader{recordCount_, kRecordsPerPage}.write(&diFile_);
    closeOrThrow(diFile_);
    state_ = State::Closed;
    return true;
}

}  // namespace Ombix
