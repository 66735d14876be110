#pragma once

#include "ombix/data/configuration.h"
#include "ombix/index/collator/key.h"
#include "ombix/util/byte_pool.h"
#include "ombix/util/mem_bit_stream.h"

namespace Ombix {

/// What a host sees of an index's key type: it measures, compares and prints keys.
class OMBIX_EXPORT Collator : public Configurable {
public:
    /// A configuration names no key type.
    class OMBIX_EXPORT CantCreate : public Exception {
    public:
        explicit CantCreate(const String& xml, const Exception& cause = Exception());
    };

    /// A value has more bytes than its key type holds.
    class OMBIX_EXPORT Key_Too_Long : public Exception {
    public:
        Key_Too_Long(const String& xml, unsigned length, unsigned maxLength);
    };

    static constexpr Key makeKey(std::uint64_t value) {
        Key key;
        key.word_ = value;
        return key;
    }
    static constexpr std::uint64_t getKeyVal(const Key& key) { return key.word_; }
    /// The word's eight bytes, least significant first.
    static const unsigned char* getKeyValPtr(const Key* key) { return bytesOf(key->word_).data; }

    Collator(const Collator&) = default;
    Collator& operator=(const Collator&) = default;
    [[nodiscard]] virtual Collator* clone() const = 0;
    virtual ~Collator() = 0;

    /// The bytes of every key, or 0 if they vary.
    [[nodiscard]] virtual unsigned getFixedSize() const = 0;
    virtual void reset() {}
    [[nodiscard]] virtual unsigned getKeySize(const Key& key) const = 0;
    /// The key's `getKeySize` bytes, which may lie inside `*key`.
    [[nodiscard]] virtual const unsigned char* getKeyData(const Key* key) const = 0;

    /// The sign of the result tells the order, as with `strcmp`.
    [[nodiscard]] virtual int compare(const Key& a, const Key& b) const = 0;
    [[nodiscard]] virtual bool lt(const Key& a, const Key& b) const { return compare(a, b) < 0; }
    /// Whether a cell with these bytes would be indexed under `key`.
    [[nodiscard]] virtual bool eq(const Key& key, const Ref<unsigned char>& bytes) const = 0;
    [[nodiscard]] virtual bool eq(const Key& a, const Key& b) const { return compare(a, b) == 0; }
    /// For text, whether `b` is a prefix of `a`; for other types, equality.
    [[nodiscard]] virtual bool eqPrefix(const Key& a, const Key& b) const = 0;

    /// Returns the units written. Text is cut to fit; a number that does not fit gives 0.
    virtual unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const = 0;
    [[nodiscard]] virtual String keyToString(const Key& key) const = 0;

    // An index's collator does not offer these to hosts: they answer false or `Key()`.
    virtual Key makeKey(const unsigned char* bytes, unsigned length, BytePool* pool) const = 0;
    virtual bool writeKey(MemBitStream* stream, const Key& key) = 0;
    virtual bool makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) = 0;
    virtual Key readKey(MemBitStream* stream, unsigned char** cursor) = 0;
    virtual Key makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** cursor) = 0;
    virtual Key stringToKey(String text, BytePool* pool) const = 0;

protected:
    explicit Collator(const Configuration& config) : Configurable(config) {}
};

}  // namespace Ombix
