#include "ombix/index/index_list.h"

#include "ombix/index/index_list_impl.h"

namespace Ombix {

namespace {

const Index& orEmpty(const Index* index) {
    // Never destroyed, so that a host's static destructors can still use it.
    alignas(Index) static std::array<std::byte, sizeof(Index)> storage;
    static const Index* const empty = new (storage.data()) Index;
    return index ? *index : *empty;
}

}  // namespace

IndexList::cantOpen::cantOpen(const Configuration& cfg, const Exception& cause)
    : Exception("Cannot open index list from configuration \"%1\".", cause) {
    addParam(Configuration(cfg).toString());
}

IndexList::notOpenForReading::notOpenForReading(const String& infoPath)
    : Exception("Index list \"%1\" gives indexes only once it is opened for reading.") {
    addParam(infoPath);
}

IndexList::buildStatus::~buildStatus() = default;

IndexList::IndexList() : impl_(std::make_unique<indexListImpl>()) {}

// The handler also covers the base and impl_, which are already destroyed when it runs, so it may
// use only the parameter cfg. The implementation gets a pointer to the list's own configuration
// and, when reading, overwrites it with the stored one.
IndexList::IndexList(const Configuration& cfg, bool writable) try
    : Configurable(cfg, "index_list"), impl_(std::make_unique<indexListImpl>(&ownConfig(), writable)) {
} catch (const Exception& cause) {
    throw cantOpen(cfg, cause);
}

// Defined here because the header only declares indexListImpl, and deleting it through the
// unique_ptr needs the complete type.
IndexList::~IndexList() = default;

unsigned IndexList::getCount() const {
    return impl_->getCount();
}

Configuration IndexList::getIndexConfig(unsigned n) const {
    return impl_->getIndexConfig(n);
}

Index& IndexList::openIndex(unsigned n, Configuration cfg) {
    Index* index = impl_->openIndex(n, cfg);
    return index ? *index : impl_->standInFor(n);
}

// Constness does not reach through impl_, so this call too may open the index and store it.
const Index& IndexList::openIndex(unsigned n, Configuration cfg) const {
    return orEmpty(impl_->openIndex(n, cfg));
}

Index& IndexList::openIndex(const String& tag, unsigned* n, Configuration cfg) {
    Index* index = impl_->openIndex(tag, n, cfg);
    return index ? *index : impl_->standInFor(tag);
}

const Index& IndexList::openIndex(const String& tag, unsigned* n, Configuration cfg) const {
    return orEmpty(impl_->openIndex(tag, n, cfg));
}

bool IndexList::build(TableCursor* table, buildStatus* status, Index::writeStatus* /*unused*/) {
    impl_->build(*table, status);
    return true;
}

bool IndexList::build(SCursor* cursor, buildStatus* status, Index::writeStatus* /*unused*/) {
    return impl_->build(*cursor, status);
}

bool IndexList::write(Index::writeStatus* status) {
    impl_->write(getConfig(), status);
    return true;
}

bool IndexList::merge(const Configuration& cfg, const std::vector<IndexList*>& lists, Index::writeStatus* /*status*/) {
    const Configuration target = cfg.findTag("index_list");
    std::vector<indexListImpl*> sources;
    sources.reserve(lists.size());
    // Each pointer must be non-null; the implementations are only borrowed for the call.
    for (IndexList* list : lists) {
        sources.push_back(list->impl_.get());
    }
    return !!target && indexListImpl::merge(target, sources);
}

bool IndexList::range(const Configuration& cfg, Index::writeStatus* status) {
    return impl_->range(cfg, status);
}

}  // namespace Ombix
