#pragma once

#include "ombix/index/collator/int_collator.h"

namespace Ombix {

/// Keys that are the number YYYYMMDD. Queries may also write 2009.03.15, 2009-03-15 or 2009/03/15.
class OMBIX_EXPORT date_Collator final : public int_Collator<unsigned> {
public:
    explicit date_Collator(const Configuration& config = Configuration()) : int_Collator(config) {}

    [[nodiscard]] SharedImpl* clone() const override { return new date_Collator(*this); }
    /// Writes 20090315.
    unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const override;
    /// Gives 2009.03.15.
    [[nodiscard]] String keyToString(const Key& key) const override;
    [[nodiscard]] mKey stringToKey(String text) const override;
};

/// Keys that are the number HHMMSS. Queries may also write 9:30:05 or 9.30.05.
class OMBIX_EXPORT time_Collator final : public int_Collator<unsigned> {
public:
    explicit time_Collator(const Configuration& config = Configuration()) : int_Collator(config) {}

    [[nodiscard]] SharedImpl* clone() const override { return new time_Collator(*this); }
    /// Writes 093005.
    unsigned keyToString(const Key& key, Buf<unsigned short>* buffer) const override;
    /// Gives 9:30:05.
    [[nodiscard]] String keyToString(const Key& key) const override;
    [[nodiscard]] mKey stringToKey(String text) const override;
};

}  // namespace Ombix
