/*
 * Writes records to a store as steps and reads them back as the same kind of steps, so that whole
 * stores can be compared with a plain model. writeStore passes each record through send to one
 * sink. readStore moves a cursor through the same three files, and readRecord leaves it where the
 * next record begins. randomRecords depends only on its arguments, as they seed its generator.
 */
#include "support/records.h"

#include <array>

namespace Ombix {

namespace {

// Indexed by KindId, so the order must follow that enum.
constexpr std::array<const char*, kKindIds> kKinds{"<field tag='text' type='string'/>",
                                                   "<field tag='signed' type='signed'/>",
                                                   "<field tag='unsigned' type='unsigned'/>", "<group tag='group'/>",
                                                   "<field tag='narrow' type='signed' min='-9' max='9'/>"};

std::string randomContent(std::mt19937_64& random, unsigned id, unsigned number) {
    if (random() % 5 == 0) {
        return {};
    }
    switch (id) {
        case kText:
            return random() % 2 ? "word" + std::to_string(random() % 9) : std::to_string(random());
        case kSigned:
            return std::to_string(static_cast<std::int64_t>(random()));
        case kUnsigned:
            // Neighbouring records share a value in long runs: 0 to 149 give 0, 150 to 299 give 1.
            return std::to_string(number / 150);
        case kNarrow:
            return std::to_string(static_cast<int>(random() % 3) - 1);
        default:
            return {};
    }
}

}  // namespace

// The lookup needs up, down and next to have consecutive values in this order; at throws for any
// other status.
void PrintTo(const RecordStep& step, std::ostream* out) {
    *out << std::array{"up", "down", "next"}.at(step.status - kUp) << ' ' << step.id << " '" << step.content << "'";
}

Configuration storeConfig(const std::string& attributes) {
    return String(("<store dt='s.dt' di='s.di' dd='s.dd' " + attributes + "/>").c_str());
}

bool send(Sink& sink, const Record& record) {
    for (const RecordStep& step : record) {
        const elementWithID element(step.id, kKinds.at(step.id));
        const Ref<unsigned char> content = asBytes(step.content);
        if (step.status == kUp) {
            sink.endElement(content);
        } else {
            step.status == kDown ? sink.startChild(element, content) : sink.nextSibling(element, content);
        }
    }
    return sink.nextSibling(basicElement(), {});
}

void writeStore(const std::vector<Record>& records) {
    stdSink sink(storeConfig());
    for (const Record& record : records) {
        send(sink, record);
    }
    sink.close();
}

std::vector<Record> randomRecords(unsigned count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<Record> records(count);
    for (unsigned number = 0; number < count; ++number) {
        std::vector<unsigned> path;
        // Once the moves are used up, steps up bring the path back to the root, so a single move
        // gives a step down and a step up. No moves give an empty record.
        for (int moves = static_cast<int>(random() % 8); moves > 0 || !path.empty(); --moves) {
            const auto choice = static_cast<SCursor::SStatus>(kUp + random() % 3);
            const auto status = moves <= 0 || path.size() == 4 ? kUp : path.empty() ? kDown : choice;
            if (status != kDown) {
                path.pop_back();
            }
            if (status != kUp) {
                // Few kinds further down keep the class tree small.
                path.push_back(static_cast<unsigned>(random() % (path.size() < 2 ? kKindIds : kUnsigned)));
            }
            // After a step up, path.back() is the parent, which gets further content here.
            records[number].push_back(
                path.empty() ? RecordStep{kUp}
                             : RecordStep{status, path.back(), randomContent(random, path.back(), number)});
        }
    }
    return records;
}

Record readRecord(SCursor& cursor) {
    const std::uint64_t number = recordOf(cursor);
    Record record;
    for (SCursor::SStatus status = cursor.next();;) {
        // Level 1 with the same number is the way back up to this record's own root, which still
        // counts as a step.
        if (levelOf(cursor) == 0 || (levelOf(cursor) == 1 && recordOf(cursor) != number)) {
            return record;
        }
        // getContent also moves the cursor on and gives the next status, so the id must be read
        // before it.
        record.push_back({status, cursor.getID()});
        String content;
        status = cursor.getContent(&content);
        record.back().content = QString(content).toLatin1().toStdString();
    }
}

std::vector<Record> readStore() {
    SCursor cursor(storeConfig());
    std::vector<Record> records;
    for (cursor.next(); levelOf(cursor) > 0;) {
        records.push_back(readRecord(cursor));
    }
    return records;
}

std::uint64_t levelOf(const SCursor& cursor) {
    std::uint64_t level = 0;
    cursor.getPosition(SCursor::AXIS_LEVEL_ABS, &level, nullptr);
    return level;
}

std::uint64_t recordOf(const SCursor& cursor) {
    std::uint64_t record = ~std::uint64_t{0};
    cursor.getPosition(SCursor::AXIS_RECORD_ABS, &record, nullptr);
    return record;
}

}  // namespace Ombix
