#pragma once

// Made-up orders, the same on every run and every machine:
//
//   id | desk | batch | leg (symbol | change), up to three times | note, now and then
//
// The store's writer is not exported, so a program that calls `writeOrders` links `ombix_objects`.

#include "ombix/data/configuration.h"

namespace Ombix::Samples {

/// Writes a record store to `stem`.dt, .di and .dd, and returns the "store" element that names them.
Configuration writeOrders(unsigned records, const String& stem);

}  // namespace Ombix::Samples
