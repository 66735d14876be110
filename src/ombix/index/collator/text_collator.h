#pragma once

#include "ombix/index/collator/internal_collator.h"

namespace Ombix {

/// Keys that are byte strings of up to 32,767 bytes compared like `memcmp`. That sorts UTF-8 by code point.
///
///   in a file          length:u16 | bytes
///   in a bit stream    var-int length | bytes
///   as a delta         signed var-int: how the shared prefix grew since the last key | var-int length of the rest |
///   rest
class OMBIX_EXPORT UTF8_Codepoint_Collator final : public internalCollator {
public:
    explicit UTF8_Codepoint_Collator(const Configuration& config = Configuration()) : internalCollator(config) {}

    [[nodiscard]] SharedImpl* clone() const override { return new UTF8_Codepoint_Collator(*this); }
    [[nodiscard]] unsigned getFixedSize() const override { return 0; }
    void reset() override { lastCommon_ = 0; }

    Key makeKey(const unsigned char* bytes, unsigned length, BytePool* pool) const override;
    Key copyKey(const Key& key, unsigned char** cursor) const override;
    Key copyKey(const Key& key, BytePool* pool) const override;

    [[nodiscard]] unsigned getKeySize(const Key& key) const override;
    [[nodiscard]] unsigned getKey32Storage(const Key& key) const override;
    [[nodiscard]] unsigned getKey64Storage(const Key& key) const override;
    [[nodiscard]] const unsigned char* getKeyData(const Key* key) const override;

    bool writeKey(File* file, const Ref<unsigned char>& bytes) override;
    bool writeKey(MemBitStream* stream, const Key& key) override;
    bool makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) override;
    Key readKey(File* file, BytePool* pool) override;
    Key readKey(MemBitStream* stream, unsigned char** cursor) override;
    Key makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** cursor) override;

    using internalCollator::eq;
    [[nodiscard]] int compare(const Key& a, const Key& b) const override;
    [[nodiscard]] bool eq(const Key& key, const Ref<unsigned char>& bytes) const override;
    [[nodiscard]] bool eqPrefix(const Key& a, const Key& b) const override;

    // Each byte becomes the character of that number.
    unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const override;
    [[nodiscard]] String keyToString(const Key& key) const override;
    /// The text in upper case, as Latin-1, whatever "case" says. Indexed values keep their case.
    [[nodiscard]] mKey stringToKey(String text) const override;

private:
    void checkLength(unsigned length) const;

    unsigned lastCommon_ = 0;  ///< the prefix that the last delta-coded key shared with the one before it
};

}  // namespace Ombix
