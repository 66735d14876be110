#pragma once

#include "ombix/index/collator/internal_collator.h"

namespace Ombix {

/// Keys that are integers of type T, held in the low bytes of the word. The other bytes mean nothing.
///
///   in a file          the value's bytes, least significant first
///   in a bit stream    one field of T's width, with a sign if T has one
///   as a delta         the var-int of `key - previous - 1`, wrapping in T and signed if T is
///
/// A "fixed" of -n prints the value with a decimal mark ("decimal", or a point) before its last n digits.
template <class T>
class OMBIX_EXPORT int_Collator : public internalCollator {
public:
    /// Throws `XML_Bad_Value` if "fixed" is not a number.
    explicit int_Collator(const Configuration& config = Configuration());

    [[nodiscard]] SharedImpl* clone() const override { return new int_Collator(*this); }
    [[nodiscard]] unsigned getFixedSize() const override { return sizeof(T); }

    Key makeKey(const unsigned char* bytes, unsigned length, BytePool* pool) const override;
    Key copyKey(const Key& key, unsigned char** /*cursor*/) const override { return key; }
    Key copyKey(const Key& key, BytePool* /*pool*/) const override { return key; }

    [[nodiscard]] unsigned getKeySize(const Key& /*key*/) const override { return sizeof(T); }
    [[nodiscard]] unsigned getKey32Storage(const Key& /*key*/) const override { return sizeof(T); }
    [[nodiscard]] unsigned getKey64Storage(const Key& /*key*/) const override { return sizeof(T); }
    [[nodiscard]] const unsigned char* getKeyData(const Key* key) const override { return Collator::getKeyValPtr(key); }

    bool writeKey(File* file, const Ref<unsigned char>& bytes) override;
    bool writeKey(MemBitStream* stream, const Key& key) override;
    bool makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) override;
    Key readKey(File* file, BytePool* pool) override;
    Key readKey(MemBitStream* stream, unsigned char** cursor) override;
    Key makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** cursor) override;

    [[nodiscard]] int compare(const Key& a, const Key& b) const override { return lt(b, a) - lt(a, b); }
    [[nodiscard]] bool lt(const Key& a, const Key& b) const final { return getVal(a) < getVal(b); }
    [[nodiscard]] bool eq(const Key& key, const Ref<unsigned char>& bytes) const override;
    [[nodiscard]] bool eq(const Key& a, const Key& b) const override { return getVal(a) == getVal(b); }
    [[nodiscard]] bool eqPrefix(const Key& a, const Key& b) const override { return eq(a, b); }

    unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const override;
    [[nodiscard]] String keyToString(const Key& key) const override;
    /// A decimal number, wrapped to T. With a "fixed" no text names a value.
    [[nodiscard]] mKey stringToKey(String text) const override;

protected:
    [[nodiscard]] T getVal(const Key& key) const { return static_cast<T>(Collator::getKeyVal(key)); }

private:
    int fixed_ = 0;
    QChar decimal_ = u'.';
};

extern template class int_Collator<int>;
extern template class int_Collator<unsigned>;
extern template class int_Collator<std::int64_t>;
extern template class int_Collator<std::uint64_t>;

}  // namespace Ombix
