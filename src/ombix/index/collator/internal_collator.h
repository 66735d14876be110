#pragma once

#include <typeinfo>
#include <vector>

#include "ombix/base/shared_impl.h"
#include "ombix/index/collator/collator.h"

namespace Ombix {

/// A key type: how raw values become keys, and how keys are ordered, stored and turned to and from text.
///
/// Where an operation takes a `cursor`, bytes that do not fit in the key's word go to `*cursor`, which moves past
/// them; there must be room for the longest key. Damaged bit streams throw `MemBitStream::Corrupt`.
class OMBIX_EXPORT internalCollator : public SharedImpl, public Configurable {
public:
    /// The raw bytes of a value, owned. A `size` of 0 stands for "no value".
    class OMBIX_EXPORT mKey {
    public:
        mKey(const internalCollator* maker, const Key& key);
        mKey(const mKey& other) : mKey(other.collator, other.storage_) {}
        mKey& operator=(const mKey&) = delete;

    private:
        friend class internalCollator;

        mKey(const internalCollator* maker, std::vector<unsigned char> storage);

        std::vector<unsigned char> storage_;

    public:
        const internalCollator* collator;
        unsigned size;
        unsigned char* bytes;  ///< null if `size` is 0
    };

    explicit internalCollator(const Configuration& config) : Configurable(config) {}
    internalCollator(const internalCollator&) = default;
    internalCollator& operator=(const internalCollator&) = default;
    ~internalCollator() override;

    /// The bytes of every key, or 0 if they vary.
    [[nodiscard]] virtual unsigned getFixedSize() const = 0;
    /// Begins a new run of delta codes.
    virtual void reset() {}

    /// The key of a raw value, or `Collator::Key_Too_Long`. `pool` may be null if the key fits in its word.
    virtual Key makeKey(const unsigned char* bytes, unsigned length, BytePool* pool) const = 0;
    virtual Key copyKey(const Key& key, unsigned char** cursor) const = 0;
    virtual Key copyKey(const Key& key, BytePool* pool) const = 0;

    [[nodiscard]] virtual unsigned getKeySize(const Key& key) const = 0;
    // What a dictionary page records of the room that its keys need once they are decoded.
    [[nodiscard]] virtual unsigned getKey32Storage(const Key& key) const = 0;
    [[nodiscard]] virtual unsigned getKey64Storage(const Key& key) const = 0;
    /// The key's `getKeySize` bytes, which may lie inside `*key`.
    [[nodiscard]] virtual const unsigned char* getKeyData(const Key* key) const = 0;

    virtual bool writeKey(File* file, const Ref<unsigned char>& bytes) = 0;
    virtual bool writeKey(MemBitStream* stream, const Key& key) = 0;
    /// Writes `key` in terms of the key before it in an ascending run.
    virtual bool makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) = 0;
    // The readers of those three forms. A file that ends too soon throws `File_Cant_Read`.
    virtual Key readKey(File* file, BytePool* pool) = 0;
    virtual Key readKey(MemBitStream* stream, unsigned char** cursor) = 0;
    virtual Key makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** cursor) = 0;

    // These mean what they mean in `Collator`.
    [[nodiscard]] virtual int compare(const Key& a, const Key& b) const = 0;
    [[nodiscard]] virtual bool lt(const Key& a, const Key& b) const { return compare(a, b) < 0; }
    [[nodiscard]] virtual bool eq(const Key& key, const Ref<unsigned char>& bytes) const = 0;
    [[nodiscard]] virtual bool eq(const Key& a, const Key& b) const { return compare(a, b) == 0; }
    [[nodiscard]] virtual bool eqPrefix(const Key& a, const Key& b) const = 0;
    virtual unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const = 0;
    [[nodiscard]] virtual String keyToString(const Key& key) const = 0;

    /// The raw value that a query's text stands for, ready for `makeKey`.
    [[nodiscard]] virtual mKey stringToKey(String text) const = 0;

    /// `bytes`, cut or padded with zeros to the fixed size if there is one. Null gives "no value".
    [[nodiscard]] mKey makeMKey(const unsigned char* bytes, unsigned length) const;
    [[nodiscard]] Ref<unsigned char> getKeyBytes(const Key* key) const { return {getKeyData(key), getKeySize(*key)}; }
    [[nodiscard]] bool hasSameKeyType(const internalCollator& other) const { return typeid(*this) == typeid(other); }
    /// A clone with delta-coding state of its own.
    [[nodiscard]] SharedPointer<internalCollator> duplicate() const { return static_cast<internalCollator*>(clone()); }
};

}  // namespace Ombix
