#include "ombix/index/collator/text_collator.h"

#include <algorithm>
#include <string_view>

#include "ombix/index/collator/text_key.h"

namespace Ombix {

namespace {

/// `std::string_view` compares bytes as unsigned numbers.
std::string_view view(Ref<unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data), bytes.length};
}

std::string_view view(const Key& key) {
    return view(TextKey::bytes(key));
}

bool addCounted(MemBitStream* stream, Ref<unsigned char> bytes) {
    return stream->addVar(bytes.length) && stream->addBits(8 * bytes.length, bytes.data);
}

/// Reads the count of the bytes that follow, and checks that a key can have them after `prefix` others.
unsigned readCount(MemBitStream* stream, unsigned prefix) {
    const auto count = stream->getVar<unsigned>();
    if (count > TextKey::kMaxBytes - prefix) {
        throw MemBitStream::Corrupt(stream->getBitPos());
    }
    return count;
}

void readBytes(MemBitStream* stream, unsigned char* target, unsigned count) {
    std::generate_n(target, count, [stream] { return static_cast<unsigned char>(stream->getBits<unsigned>(8)); });
    stream->checkNoOverrun();
}

}  // namespace

void UTF8_Codepoint_Collator::checkLength(unsigned length) const {
    if (length > TextKey::kMaxBytes) {
        throw Collator::Key_Too_Long(getConfig().toString(), length, TextKey::kMaxBytes);
    }
}

Key UTF8_Codepoint_Collator::makeKey(const unsigned char* bytes, unsigned length, BytePool* pool) const {
    checkLength(length);
    return copyKey(TextKey::over({bytes, length}), pool);
}

Key UTF8_Codepoint_Collator::copyKey(const Key& key, unsigned char** cursor) const {
    if (TextKey::is_small(key)) {
        return key;
    }
    const Ref<unsigned char> bytes = TextKey::bytes(key);
    const Ref<unsigned char> copy(*cursor, bytes.length);
    *cursor = std::copy(bytes.begin(), bytes.end(), *cursor);
    return TextKey::over(copy);
}

Key UTF8_Codepoint_Collator::copyKey(const Key& key, BytePool* pool) const {
    return TextKey::is_small(key) ? key : TextKey::over(pool->copy(TextKey::bytes(key)));
}

unsigned UTF8_Codepoint_Collator::getKeySize(const Key& key) const {
    return TextKey::bytes(key).length;
}

unsigned UTF8_Codepoint_Collator::getKey32Storage(const Key& key) const {
    return TextKey::is_small(key) ? 0 : getKeySize(key);
}

unsigned UTF8_Codepoint_Collator::getKey64Storage(const Key& key) const {
    // A two-byte length and the bytes, rounded up to an even number.
    return TextKey::is_small(key) ? 0 : (2 + getKeySize(key) + 1) & ~1U;
}

const unsigned char* UTF8_Codepoint_Collator::getKeyData(const Key* key) const {
    return TextKey::bytes(*key).data;
}

bool UTF8_Codepoint_Collator::writeKey(File* file, const Ref<unsigned char>& bytes) {
    checkLength(bytes.length);
    return file && file->write(static_cast<std::uint16_t>(bytes.length)) &&
           file->write(bytes.data, bytes.length) == bytes.length;
}

bool UTF8_Codepoint_Collator::writeKey(MemBitStream* stream, const Key& key) {
    return addCounted(stream, TextKey::bytes(key));
}

bool UTF8_Codepoint_Collator::makeDeltaKey(const Key& previous, const Key& key, MemBitStream* stream) {
    const Ref<unsigned char> before = TextKey::bytes(previous);
    const Ref<unsigned char> bytes = TextKey::bytes(key);
    const unsigned char* rest = std::mismatch(bytes.begin(), bytes.end(), before.begin(), before.end()).first;
    const auto common = static_cast<unsigned>(rest - bytes.begin());
    if (!stream->addVar(static_cast<int>(common - lastCommon_))) {
        return false;
    }
    lastCommon_ = common;
    return addCounted(stream, {rest, bytes.length - common});
}

Key UTF8_Codepoint_Collator::readKey(File* file, BytePool* pool) {
    std::uint16_t length = 0;
    unsigned char* bytes = nullptr;
    if (!file || !file->read(length) || file->get(&bytes, length) != length) {
        throw File_Cant_Read(file);
    }
    return makeKey(bytes, length, pool);
}

Key UTF8_Codepoint_Collator::readKey(MemBitStream* stream, unsigned char** cursor) {
    const unsigned length = readCount(stream, 0);
    readBytes(stream, *cursor, length);
    return TextKey::over({std::exchange(*cursor, *cursor + length), length});
}

Key UTF8_Codepoint_Collator::makeAbsKey(const Key& previous, MemBitStream* stream, unsigned char** cursor) {
    const Ref<unsigned char> before = TextKey::bytes(previous);
    const unsigned common = lastCommon_ + static_cast<unsigned>(stream->getVar<int>());
    if (common > before.length) {
        throw MemBitStream::Corrupt(stream->getBitPos());
    }
    lastCommon_ = common;
    const unsigned length = common + readCount(stream, common);

    std::array<unsigned char, TextKey::kMaxSmallBytes> small{};
    unsigned char* target = length <= small.size() ? small.data() : std::exchange(*cursor, *cursor + length);
    readBytes(stream, std::copy_n(before.data, common, target), length - common);
    return TextKey::over({target, length});
}

int UTF8_Codepoint_Collator::compare(const Key& a, const Key& b) const {
    return view(a).compare(view(b));
}

bool UTF8_Codepoint_Collator::eq(const Key& key, const Ref<unsigned char>& bytes) const {
    return view(key) == view(bytes);
}

bool UTF8_Codepoint_Collator::eqPrefix(const Key& a, const Key& b) const {
    return view(a).starts_with(view(b));
}

unsigned UTF8_Codepoint_Collator::keyToString(const Key& key, Buf<unsigned short>* buffer) const {
    const unsigned length = std::min(getKeySize(key), buffer->capacity);
    std::copy_n(getKeyData(&key), length, buffer->data);
    return length;
}

String UTF8_Codepoint_Collator::keyToString(const Key& key) const {
    return fromLatin1(TextKey::bytes(key));
}

internalCollator::mKey UTF8_Codepoint_Collator::stringToKey(String text) const {
    const QByteArray bytes = QString(text).toUpper().toLatin1();
    return makeMKey(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned>(bytes.size()));
}

}  // namespace Ombix
