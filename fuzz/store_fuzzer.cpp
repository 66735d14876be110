// The input is a record store's class tree, page index and pages. A class tree given as 8-bit text is made into a
// string record first, since changes to UTF-16 seldom leave XML.

#include "harness.h"
#include "ombix/index/cull.h"

namespace Ombix::Fuzz {

namespace {

constexpr std::uint64_t kMaxRecordsToIndex = 300;

// Reads a node's content as a number, as text and as bytes, then moves on, so four steps deal with
// one node and 200 steps make 50 moves. An exception ends the walk, so callers wrap it in
// `attempt`.
void walk(SCursor& cursor, unsigned steps) {
    for (unsigned step = 0; step < steps; ++step) {
        std::int64_t number = 0;
        String text;
        Ref<unsigned char> bytes;
        static_cast<void>(cursor.getNodeConfig().getTag());
        switch (step % 4) {
            case 0:
                cursor.getContent(&number);
                break;
            case 1:
                cursor.getContent(&text);
                break;
            case 2:
                cursor.getContent(&bytes);
                // Latin-1 has one character for each byte, so the lengths must agree.
                require(fromLatin1(bytes).getLength() == bytes.length);
                break;
            default:
                cursor.next();
        }
    }
}

void useAsStructure(const Configuration& store) {
    SCursor cursor(store);
    attempt([&] { walk(cursor, 200); });
    // The copy starts wherever the first walk left the cursor, even if that walk threw.
    attempt([&] {
        SCursor clone = cursor;
        walk(clone, 5);
    });

    std::uint64_t records = 0;
    const auto toFirstRoot = [&] {
        return cursor.move(SCursor::AXIS_LEVEL_ABS, 0) && cursor.move(SCursor::AXIS_LEVEL_ABS, 1);
    };
    // `records` keeps its 0 if the cursor cannot reach a root.
    attempt([&] { toFirstRoot() && cursor.getPosition(SCursor::AXIS_RECORD_ABS, nullptr, &records); });
    RefListCursor some;
    some.opNot(0);
    // With 10 records this tries 9, 5 and 1, so the references arrive in falling order. With 0 the
    // first wraps round to the largest 64-bit value, which the cast below turns into -1.
    for (const std::uint64_t record : {records - 1, records / 2, 1UL}) {
        attempt([&] {
            some.addRef(record);
            toFirstRoot() && cursor.move(SCursor::AXIS_RECORD_ABS, static_cast<std::int64_t>(record));
            walk(cursor, 10);
        });
    }
    attempt([&] {
        SCursor culled = Cull(cursor, some, 1);
        walk(culled, 40);
    });
    if (records <= kMaxRecordsToIndex) {
        static const Configuration list(
            "<index_list ii='out.ii' id='out.id'><index tag='id' type='unsigned' rle='T'/>"
            "<index tag='leg.symbol' type='string'/></index_list>");
        // A new cursor, since the walks above have moved the other one.
        buildAndUse(list, SCursor(store));
    }
}

}  // namespace

void fuzzOne(std::string_view input) {
    const auto parts = split(input, 3);
    if (parts[0].starts_with('<')) {
        File file;
        file.open("in.dt", File::SequentialWriteNew);
        file.writeString(latin1(parts[0]));
    } else {
        writeFile("in.dt", parts[0]);
    }
    writeFile("in.di", parts[1]);
    writeFile("in.dd", parts[2]);
    constexpr std::string_view kStore = "<store dt='in.dt' di='in.di' dd='in.dd'/>";
    writeFile("in.xml", kStore);

    // The same store is used twice, by its element and through a file that holds the element.
    // Separate attempts let the second run when the first throws.
    attempt([&] { useAsStructure(latin1(kStore)); });
    attempt([&] { use(TableCursor(Configuration("<store dt='in.xml'/>"))); });
}

}  // namespace Ombix::Fuzz
