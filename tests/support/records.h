#pragma once

// Records as plain lists of steps: a model to write stores from, and to hold cursors against.

#include <random>

#include "ombix/data/store/std_sink.h"
#include "support/scratch.h"

namespace Ombix {

/// A step of the walk and the element it reaches.
struct RecordStep {
    bool operator==(const RecordStep&) const = default;

    SCursor::SStatus status;
    unsigned id = 0;
    std::string content = {};
};

void PrintTo(const RecordStep& step, std::ostream* out);

/// From the first step below the root to the last step back up to it.
using Record = std::vector<RecordStep>;

inline constexpr auto kUp = SCursor::STATUS_UP;
inline constexpr auto kDown = SCursor::STATUS_DOWN;
inline constexpr auto kNext = SCursor::STATUS_NEXT;

/// In these records an element's id decides its type, at any depth.
enum KindId : unsigned { kText, kSigned, kUnsigned, kGroup, kNarrow, kKindIds };

/// The files s.dt, s.di and s.dd, and further attributes.
Configuration storeConfig(const std::string& attributes = "");

/// Sends a record and its end, and gives the answer to that.
bool send(Sink& sink, const Record& record);
void writeStore(const std::vector<Record>& records);

/// Deep, empty and repeated ones, with content on the way up, and columns that call for every layout.
std::vector<Record> randomRecords(unsigned count, unsigned seed);

/// From a record's root to the root of the next record, or to level 0.
Record readRecord(SCursor& cursor);
/// All records of s.dt, s.di and s.dd.
std::vector<Record> readStore();

std::uint64_t levelOf(const SCursor& cursor);
/// The record number; all ones if the cursor does not tell.
std::uint64_t recordOf(const SCursor& cursor);

}  // namespace Ombix
