#include <algorithm>
#include <cstdio>

#include "ombix/index/collator/collator_factory.h"
#include "ombix/index/index_list_impl.h"
#include "ombix/index/read_index.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

/// Whether both elements name one key type. The file does not know it, so this reads none. Throws
/// `Collator::CantCreate` for an element that names none.
bool nameOneKeyType(const Configuration& a, const Configuration& b) {
    return createCollator(a).constData()->hasSameKeyType(*createCollator(b).constData());
}

bool mayNameOneKeyType(const Configuration& a, const Configuration& b) {
    try {
        return nameOneKeyType(a, b);
    } catch (const Collator::CantCreate&) {
        return false;
    }
}

}  // namespace

void indexListImpl::write(const Configuration& config, Index::writeStatus* status) {
    if (state_ == State::Written) {
        return;
    }
    checkWritten(state_ == State::Writable && !pools_.isInUse, &files_.info);
    state_ = State::Unusable;  // unless all of this succeeds
    files_.writePrefix(config, recordCount_);

    std::vector<indexDesc> written(built_.size(), {.value = kNotWritten});
    const auto writeBodies = [&](bool unique) {
        for (unsigned n = 0; n < built_.size(); ++n) {
            if (LoadIndex* index = built_[n].data(); index && index->isUnique() == unique) {
                const std::uint64_t offset = files_.data.getPos();
                const std::uint64_t value = index->write(&files_.data, status);
                written[n] = {offset, value, files_.data.getPos() - offset};
                if (status) {
                    status->onProgress(n, String(), value);
                }
            }
        }
    };
    // The "unique" indexes sort in memory, and get that of the others to do it in.
    writeBodies(false);
    releasePools();
    writeBodies(true);

    if (const File* failed = files_.writeDescriptors(written)) {
        throw File_Cant_Write(failed);
    }
    state_ = State::Written;
}

bool indexListImpl::merge(const Configuration& target, const std::vector<indexListImpl*>& sources) {
    std::vector<const ListFiles*> sourceFiles;
    std::uint64_t recordCount = 0;
    unsigned indexCount = 0;
    for (const indexListImpl* source : sources) {
        sourceFiles.push_back(&source->files_);
        recordCount = std::max(recordCount, source->recordCount_);
        indexCount = std::max(indexCount, source->getCount());
    }
    if (std::any_of(sources.begin(), sources.end(), [](auto* source) { return source->state_ != State::Readable; })) {
        return false;
    }
    indexListImpl merged;
    merged.findIndexes(target);
    // Read back, the merged list has an index for each "index" element of its configuration, and no other.
    if (merged.elements_.size() != indexCount) {
        return false;
    }
    for (unsigned n = 0; n < indexCount; ++n) {
        if (!merged.canMerge(n, sources)) {
            return false;
        }
    }

    merged.files_.create(target, target, sourceFiles);
    merged.files_.writePrefix(target, recordCount);
    for (unsigned n = 0; n < indexCount; ++n) {
        std::printf("merging index %u\r", n);
        if (!merged.mergeIndex(n, sources)) {
            return false;
        }
    }
    return !merged.files_.writeDescriptors(merged.descriptors_);
}

bool indexListImpl::canMerge(unsigned n, const std::vector<indexListImpl*>& sources) const {
    const Configuration element = getIndexConfig(n);
    std::vector<indexListImpl*> holders;
    for (indexListImpl* source : sources) {
        if (!source->canBeReadAs(n, element)) {
            return false;
        }
        if (source->descriptor(n).hasBody()) {
            holders.push_back(source);
        }
    }
    return holders.size() != 1 || holders.front()->files_.canCopyBody(holders.front()->descriptor(n));
}

bool indexListImpl::canBeReadAs(unsigned n, const Configuration& element) const {
    // An index without terms is opened under its element too.
    return descriptor(n).value == kNotWritten ||
           (n < elements_.size() && mayNameOneKeyType(getIndexConfig(n), element));
}

bool indexListImpl::mergeIndex(unsigned n, const std::vector<indexListImpl*>& sources) {
    indexDesc& merged = descriptors_.emplace_back(indexDesc{files_.data.getPos(), kNotWritten, 0});
    std::vector<indexListImpl*> holders;
    for (indexListImpl* source : sources) {
        if (source->descriptor(n).hasBody()) {
            holders.push_back(source);
        } else if (source->descriptor(n).value == kNoTerms) {
            merged.value = kNoTerms;
        }
    }
    if (holders.empty()) {
        return true;
    }
    // A body that is copied is not read.
    if (holders.size() == 1) {
        merged = holders.front()->descriptor(n);
        return holders.front()->files_.copyBody(merged, files_);
    }
    std::vector<Index> bodies;
    bodies.reserve(holders.size());
    for (indexListImpl* holder : holders) {
        bodies.push_back(*holder->openIndex(n, Configuration()));
    }
    merged.value = Index::merge(&files_.data, bodies);
    merged.length = files_.data.getPos() - merged.offset;
    return merged.hasBody();
}

bool indexListImpl::range(const Configuration& cfg, Index::writeStatus* status) {
    checkReadable();
    // Read back, the copy takes the configuration of its index n from the nth "index" element of `cfg`. That element
    // speaks for index n if it names the same index, and must be able to read it.
    indexListImpl copy;
    copy.findIndexes(cfg);
    std::deque<Configuration> counterparts;
    for (std::size_t n = 0; n < descriptors_.size(); ++n) {
        const bool isSameIndex =
            n < copy.elements_.size() && n < elements_.size() &&
            Configuration(copy.elements_[n]).getValuePath("tag") == Configuration(elements_[n]).getValuePath("tag");
        if (isSameIndex) {
            counterparts.emplace_back(copy.elements_[n]);
        } else {
            counterparts.emplace_back();
        }
    }

    // Whatever can be refused is, before the target is touched. An index that comes out empty is opened under its new
    // element, so that must name its key type first.
    std::vector<std::unique_ptr<ReadIndex>> cut(descriptors_.size());
    for (unsigned n = 0; n < descriptors_.size(); ++n) {
        bool isCut = false;
        counterparts[n].getValueInt("range", 0, &isCut);
        if (isCut && descriptors_[n].hasBody()) {
            if (!nameOneKeyType(getIndexConfig(n), counterparts[n])) {
                return false;
            }
            cut[n] = std::make_unique<ReadIndex>(counterparts[n], &files_.data, descriptors_[n].value, maxRef());
        } else if (!files_.canCopyBody(descriptors_[n])) {
            return false;
        }
    }
    if (copy.elements_.size() != descriptors_.size()) {
        return false;
    }
    for (unsigned n = 0; n < descriptors_.size(); ++n) {
        if (!counterparts[n] || !canBeReadAs(n, counterparts[n])) {
            return false;
        }
    }

    ListFiles target;
    target.create(cfg.findTag("range"), cfg, {&files_});
    target.writePrefix(cfg, recordCount_);
    std::vector<indexDesc> descriptors = descriptors_;
    for (std::size_t n = 0; n < descriptors.size(); ++n) {
        indexDesc& descriptor = descriptors[n];
        if (cut[n]) {
            descriptor.offset = target.data.getPos();
            descriptor.value = cut[n]->range(&target.data, counterparts[n].getValueInt("range"), status);
            descriptor.length = target.data.getPos() - descriptor.offset;
        } else if (!files_.copyBody(descriptor, target)) {
            return false;
        }
    }
    return !target.writeDescriptors(descriptors);
}

}  // namespace Ombix
