#include "ombix/data/compress/codec_factory.h"

#include <utility>

#include "ombix/data/compress/int_codec.h"
#include "ombix/data/compress/text_codec.h"

namespace Ombix {

namespace {

String typeOf(const Configuration& field) {
    return field.getTag() == "field" ? field.getValue("type") : String();
}

}  // namespace

std::unique_ptr<encode> makeEncoder(const Configuration& field, BytePool* pool) {
    const String type = typeOf(field);
    const std::int64_t min = field.getValueInt("min", INT64_MIN);
    const std::int64_t max = field.getValueInt("max", INT64_MAX);
    if (type == "string") {
        return std::make_unique<encodeString<unsigned char>>(field, pool);
    }
    if (type == "unsigned") {
        if (std::in_range<unsigned>(max)) {
            return std::make_unique<encodeInt<unsigned>>(field);
        }
        return std::make_unique<encodeInt<std::uint64_t>>(field);
    }
    if (type == "signed") {
        if (std::in_range<int>(min) && std::in_range<int>(max)) {
            return std::make_unique<encodeInt<int>>(field);
        }
        return std::make_unique<encodeInt<std::int64_t>>(field);
    }
    return nullptr;
}

std::unique_ptr<decode> makeDecoder(const Configuration& field, BytePool* pool) {
    const String type = typeOf(field);
    if (type == "string") {
        return std::make_unique<decodeString<unsigned char>>(field, pool);
    }
    // Both widths of encoder write the same format.
    if (type == "unsigned") {
        return std::make_unique<decodeInt<std::uint64_t>>(field);
    }
    if (type == "signed") {
        return std::make_unique<decodeInt<std::int64_t>>(field);
    }
    return nullptr;
}

}  // namespace Ombix
