/*
 * Wraps an internal collator so that a holder can measure, compare and print keys but not build or
 * store them. Questions about keys are forwarded unchanged, while the operations that make, read
 * or write keys are answered here and never reach the wrapped object.
 */
#pragma once

#include "ombix/index/collator/internal_collator.h"

namespace Ombix {

/// The `Collator` that an index hands out: the read-only part of its internal collator, which must outlive it.
class OMBIX_EXPORT externalCollator final : public Collator {
public:
    // The pointer is followed at once to get the configuration, so it must not be null.
    explicit externalCollator(internalCollator* collator) : Collator(collator->getConfig()), collator_(collator) {}
    externalCollator(const externalCollator&) = default;
    externalCollator& operator=(const externalCollator&) = default;
    ~externalCollator() override;

    // The clone is a second view of the same internal collator, not a copy of it.
    [[nodiscard]] Collator* clone() const override { return new externalCollator(*this); }
    [[nodiscard]] unsigned getFixedSize() const override { return collator_->getFixedSize(); }
    // Acts on the shared internal collator, and so on each view of it.
    void reset() override { collator_->reset(); }
    [[nodiscard]] unsigned getKeySize(const Key& key) const override { return collator_->getKeySize(key); }
    [[nodiscard]] const unsigned char* getKeyData(const Key* key) const override { return collator_->getKeyData(key); }

    using Collator::eq;
    [[nodiscard]] int compare(const Key& a, const Key& b) const override { return collator_->compare(a, b); }
    [[nodiscard]] bool eq(const Key& key, const Ref<unsigned char>& bytes) const override {
        return collator_->eq(key, bytes);
    }
    [[nodiscard]] bool eqPrefix(const Key& a, const Key& b) const override { return collator_->eqPrefix(a, b); }
    unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const override {
        return collator_->keyToString(key, buffer);
    }
    [[nodiscard]] String keyToString(const Key& key) const override { return collator_->keyToString(key); }

    using Collator::makeKey;
    // From here on pools, streams and cursors are left untouched, so a caller must not expect
    // output or progress from them.
    Key makeKey(const unsigned char*, unsigned, BytePool*) const override { return {}; }
    bool writeKey(MemBitStream*, const Key&) override { return false; }
    bool makeDeltaKey(const Key&, const Key&, MemBitStream*) override { return false; }
    Key readKey(MemBitStream*, unsigned char**) override { return {}; }
    Key makeAbsKey(const Key&, MemBitStream*, unsigned char**) override { return {}; }
    Key stringToKey(String, BytePool*) const override { return {}; }
    virtual Key copyKey(const Key&, BytePool*) const { return {}; }

private:
    // Not owned: nothing here deletes it, and copies hold the same pointer.
    internalCollator* collator_;
};

}  // namespace Ombix
