/*
 * Keeps the state behind a list: its files, the numbered "index" elements, their tags and the
 * indexes opened so far. Opening for reading takes the configuration, record count and descriptors
 * from the information file, and an index's descriptor then tells where its trailer lies in the
 * data file. Indexes are opened on demand and kept, so later calls for the same number return the
 * same entry. The state set by the constructor decides whether they can be opened at all.
 */
#include "ombix/index/index_list_impl.h"

namespace Ombix {

namespace {

void checkBelow(unsigned n, std::size_t count) {
    if (n >= count) {
        throw Bounds_Error(n, static_cast<unsigned>(count - 1));
    }
}

}  // namespace

/// Numbers the "index" elements in document order. Of two with the same full tag, the later one gets the name.
class indexListImpl::set_index_config final : public Configuration::doThis {
public:
    explicit set_index_config(indexListImpl& list) : list_(list) {}

    bool onElement(const Configuration& element) override {
        if (element.getTag() == "index") {
            // The number is the size before the push, so the first element gets 0; swapping the
            // two statements would shift every tag by one.
            list_.tags_[element.getValuePath("tag")] = static_cast<unsigned>(list_.elements_.size());
            list_.elements_.push_back(element);
        }
        return true;
    }

private:
    indexListImpl& list_;
};

indexListImpl::indexListImpl(Configuration* config, bool writable) : config_(config) {
    if (writable) {
        files_.create(*config, *config);
        state_ = State::Writable;
    } else {
        files_.open(*config);
        ListInfo stored = files_.readInfo();
        *config = stored.config;
        recordCount_ = stored.recordCount;
        descriptors_ = std::move(stored.descriptors);
        state_ = State::Readable;
    }
    // Must follow the replacement of *config when reading, so that numbers and tags come from the
    // stored elements.
    findIndexes(*config);
}

void indexListImpl::findIndexes(const Configuration& config) {
    set_index_config visitor(*this);
    config.traverse(&visitor, Configuration::kAllDepths);
}

indexListImpl::~indexListImpl() {
    releasePools();
}

void indexListImpl::releasePools() {
    // A host may hold a copy of a built index.
    for (SharedPointer<LoadIndex>& index : built_) {
        if (!!index) {
            index.data()->discard();
        }
    }
    // Comes after the loop, so that built indexes still held elsewhere have been discarded before
    // their pools go.
    pools_.reset();
}

unsigned indexListImpl::getCount() const {
    // Opening grows indexes_ only up to the number asked for: with 5 descriptors and only index 1
    // opened, this is max(5, 2) = 5.
    return static_cast<unsigned>(std::max(descriptors_.size(), indexes_.size()));
}

Configuration indexListImpl::getIndexConfig(unsigned n) const {
    checkBelow(n, elements_.size());
    if (const auto replaced = replacements_.find(n); replaced != replacements_.end()) {
        return replaced->second;
    }
    const Configuration view(elements_[n]);
    Configuration copy = view;
    copy.setValue("tag", view.getValuePath("tag"));
    return copy;
}

const indexDesc& indexListImpl::descriptor(unsigned n) const {
    checkBelow(n, descriptors_.size());
    return descriptors_[n];
}

void indexListImpl::checkReadable() const {
    if (state_ != State::Readable) [[unlikely]] {
        throw IndexList::cantOpen(config_ ? *config_ : Configuration(),
                                  IndexList::notOpenForReading(files_.info.getName()));
    }
}

Index* indexListImpl::openIndex(unsigned n, const Configuration& cfg) {
    checkReadable();
    // Opening index 3 first leaves empty entries for 0 to 2, so being within the size does not yet
    // mean being open.
    if (n < indexes_.size() && !!indexes_[n]) {
        return &indexes_[n];
    }
    const std::uint64_t trailerPos = descriptor(n).value;
    if (trailerPos == kNotWritten) {
        return nullptr;
    }
    // Built before any container changes, so a constructor that throws leaves the list as it was.
    const Index index(!cfg && n < elements_.size() ? getIndexConfig(n) : cfg, &files_.data, trailerPos, maxRef(),
                      recordCount_);
    const std::size_t count = std::size_t{n} + 1;
    if (!!cfg) {
        // A replacement may lie beyond the known elements, and getIndexConfig checks its number
        // against their size before looking for one.
        elements_.resize(std::max(elements_.size(), count));
        replacements_[n] = cfg;
    }
    indexes_.resize(std::max(indexes_.size(), count));
    return &(indexes_[n] = index);
}

Index& indexListImpl::standInFor(const String& tag) {
    const auto found = tags_.find(tag);
    // An unknown tag's entry is reset on each call, so nothing assigned to it earlier comes back.
    return found != tags_.end() ? standInFor(found->second) : (unknownTagStandIns_[tag] = Index());
}

Index* indexListImpl::openIndex(const String& tag, unsigned* n, const Configuration& cfg) {
    checkReadable();
    const auto found = tags_.find(tag);
    if (found == tags_.end()) {
        return nullptr;
    }
    // Set before opening, so the caller learns the number even when the index was not written and
    // null is returned; an unknown tag leaves it alone.
    if (n) {
        *n = found->second;
    }
    return openIndex(found->second, cfg);
}

}  // namespace Ombix
