/*
 * Builds index lists from tables held in memory and turns what they hold into vectors and strings
 * that are easy to compare. The makeList that takes rows wraps them in a MemoryTable and calls the
 * other one, which builds, writes and reopens the list. dump walks an index's terms and gets the
 * references of each from refsOf.
 */
#include "support/lists.h"

#include "support/scratch.h"

namespace Ombix {

Refs refsOf(RefListCursor list, std::uint64_t from, std::uint64_t count) {
    struct : RefListCursor::forEachRef {
        bool onRef(const std::uint64_t* ref, unsigned n) override {
            refs.insert(refs.end(), ref, ref + n);
            return true;
        }
        Refs refs;
    } collector;
    list.forEach(&collector, from, count);
    return collector.refs;
}

Ref<unsigned char> MemoryTable::getCellBytes(unsigned column) const {
    // moveToRow stores even a row past the end, so this may run only after it answered true. An
    // absent cell gives a default Ref.
    const std::optional<std::string>& value = rows_[row_][column];
    return value ? asBytes(*value) : Ref<unsigned char>();
}

std::string cell(std::int64_t value) {
    return asStd(bytesOf(value));
}

Configuration listConfig(const std::string& name, const std::string& indexes) {
    return fromStd("<index_list ii='" + name + ".ii' id='" + name + ".id'>" + indexes + "</index_list>");
}

std::unique_ptr<IndexList> makeList(const std::string& name, const std::string& indexes, TableCursor table) {
    IndexList list(listConfig(name, indexes), true);
    list.build(&table);
    list.write();
    // Opened while the writer still lives: the files must be complete already.
    return std::make_unique<IndexList>(listConfig(name), false);
}

std::unique_ptr<IndexList> makeList(const std::string& name, const std::string& indexes,
                                    std::vector<MemoryTable::Row> rows) {
    return makeList(name, indexes, new MemoryTable(std::move(rows)));
}

std::string dump(const Index& index) {
    std::string text;
    for (Index::Iter term = index.begin(); !!term; term.move(1)) {
        text += (text.empty() ? "" : " ") + asStd(term.getStr());
        char separator = ':';
        for (const std::uint64_t ref : refsOf(term.getRefList())) {
            // The exchange yields ':' once and ',' from then on, so references 0 and 2 give
            // ":0,2".
            text += std::exchange(separator, ',') + std::to_string(ref);
        }
    }
    return text;
}

}  // namespace Ombix
