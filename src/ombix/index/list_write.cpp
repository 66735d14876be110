#include <algorithm>
#include <cstdio>

#include "ombix/index/collator/collator_factory.h"
#include "ombix/index/index_list_impl.h"
#include "ombix/index/read_index.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

namespace {

/// For each "index" element of a list, in order, finds the element of a range's configuration that speaks for it.
class makeRange final : public Configuration::doThis {
public:
    explicit makeRange(const Configuration& cfg) : cfg_(cfg) {}

    bool onElement(const Configuration& element) override {
        if (element.getTag() == "index") {
            counterparts.push_back(cfg_.findTag("index", "tag", element.getValue("tag")));
        }
        return true;
    }

    std::deque<Configuration> counterparts;

private:
    const Configuration& cfg_;
};

/// Whether an index could be read under `description`. One without a key type leaves that to whoever opens it.
bool fits(const Index& index, const Configuration& description) {
    try {
        return createCollator(description).constData()->hasSameKeyType(*createCollator(index.getConfig()).constData());
    } catch (const Collator::CantCreate&) {
        return true;
    }
}

}  // namespace

void indexListImpl::write(const Configuration& config, Index::writeStatus* status) {
    if (state_ == State::Written) {
        return;
    }
    checkWritten(std::exchange(state_, State::Fixed) == State::Writable, &files_.info);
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
    indexListImpl merged;
    merged.files_.create(target, target, sourceFiles);
    merged.files_.writePrefix(target, recordCount);
    merged.findIndexes(target);
    merged.configurations_.resize(indexCount);

    for (unsigned n = 0; n < indexCount; ++n) {
        std::printf("merging index %u\r", n);
        if (!merged.mergeIndex(n, sources)) {
            return false;
        }
    }
    return !merged.files_.writeDescriptors(merged.descriptors_);
}

bool indexListImpl::mergeIndex(unsigned n, const std::vector<indexListImpl*>& sources) {
    indexDesc& merged = descriptors_.emplace_back(indexDesc{files_.data.getPos(), kNotWritten, 0});
    std::vector<Index> bodies;
    indexListImpl* holder = nullptr;
    for (indexListImpl* source : sources) {
        if (source->descriptor(n).hasBody()) {
            bodies.push_back(source->openIndex(n, Configuration()));
            holder = source;
        } else if (source->descriptor(n).value == kNoTerms) {
            merged.value = kNoTerms;
        }
    }
    if (bodies.empty()) {
        return true;
    }
    if (!fits(bodies.front(), configurations_[n])) {
        return false;
    }
    if (bodies.size() == 1) {
        merged = holder->descriptor(n);
        return holder->files_.copyBody(merged, files_);
    }
    merged.value = Index::merge(&files_.data, bodies);
    merged.length = files_.data.getPos() - merged.offset;
    return merged.hasBody();
}

bool indexListImpl::range(const Configuration& config, const Configuration& cfg, Index::writeStatus* status) {
    ListFiles source;
    source.reopen(files_, config);
    ListFiles target;
    target.create(cfg.findTag("range"), cfg, {&files_, &source});
    target.writePrefix(cfg, recordCount_);

    makeRange matcher(cfg);
    config.traverse(&matcher, Configuration::kAllDepths);
    matcher.counterparts.resize(descriptors_.size());

    std::vector<indexDesc> descriptors = descriptors_;
    for (std::size_t n = 0; n < descriptors.size(); ++n) {
        indexDesc& descriptor = descriptors[n];
        bool isCut = false;
        const std::int64_t range = matcher.counterparts[n].getValueInt("range", 0, &isCut);
        if (isCut && descriptor.hasBody()) {
            const ReadIndex index(matcher.counterparts[n], &source.data, descriptor.value, maxRef());
            descriptor.offset = target.data.getPos();
            descriptor.value = index.range(&target.data, range, status);
            descriptor.length = target.data.getPos() - descriptor.offset;
        } else if (!source.copyBody(descriptor, target)) {
            return false;
        }
    }
    return !target.writeDescriptors(descriptors);
}

}  // namespace Ombix
