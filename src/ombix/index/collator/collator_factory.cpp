/*
 * Picks the collator class from the configuration's "type", and for integers the width from
 * "size". The first matching name returns, so the code after the last test handles only types that
 * matched none.
 */
#include "ombix/index/collator/collator_factory.h"

#include "ombix/index/collator/date_time_collator.h"
#include "ombix/index/collator/key_size.h"
#include "ombix/index/collator/text_collator.h"

namespace Ombix {

namespace {

template <class Narrow, class Wide>
internalCollator* createIntCollator(const Configuration& config) {
    // A "size" of 2 gives `Narrow`; 5, or no "size" at all, gives `Wide`.
    if (keySizeOf(config) <= 4) {
        return new int_Collator<Narrow>(config);
    }
    return new int_Collator<Wide>(config);
}

}  // namespace

SharedPointer<internalCollator> createCollator(const Configuration& config) {
    const String type = config.getValue("type");
    if (type == "string") {
        return new UTF8_Codepoint_Collator(config);
    }
    if (type == "signed") {
        return createIntCollator<int, std::int64_t>(config);
    }
    if (type == "unsigned") {
        return createIntCollator<unsigned, std::uint64_t>(config);
    }
    if (type == "date") {
        return new date_Collator(config);
    }
    if (type == "time") {
        return new time_Collator(config);
    }
    const String xml = config.toString();
    // A type that is not set is reported through the cause, an unknown one only through the XML.
    throw Collator::CantCreate(xml, !type ? XML_No_Value("type", xml) : Exception());
}

std::int64_t keySizeOf(const Configuration& config) {
    return config.getValueInt("size", 8);
}

}  // namespace Ombix
