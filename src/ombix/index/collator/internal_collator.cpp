#include "ombix/index/collator/internal_collator.h"

namespace Ombix {

internalCollator::mKey::mKey(const internalCollator* maker, const Key& key)
    : mKey(maker, std::vector(maker->getKeyBytes(&key).begin(), maker->getKeyBytes(&key).end())) {}

internalCollator::mKey::mKey(const internalCollator* maker, std::vector<unsigned char> storage)
    : storage_(std::move(storage)),
      collator(maker),
      size(static_cast<unsigned>(storage_.size())),
      bytes(storage_.empty() ? nullptr : storage_.data()) {}

internalCollator::~internalCollator() = default;

internalCollator::mKey internalCollator::makeMKey(const unsigned char* bytes, unsigned length) const {
    std::vector<unsigned char> storage;
    if (bytes) {
        storage.assign(bytes, bytes + length);
        storage.resize(getFixedSize() ? getFixedSize() : length);
    }
    return {this, std::move(storage)};
}

}  // namespace Ombix
