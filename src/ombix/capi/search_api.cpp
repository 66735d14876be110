#include "ombix/capi/boundary.h"
#include "ombix/capi/unexported.h"
#include "ombix/index/result.h"
#include "ombix/index/search.h"

using namespace Ombix;

Ombix_Error OMBIX_CALL Ombix_Search_Table(Ombix_Index index, Ombix_TableCursor table, const uint16_t* query,
                                          uint64_t from, uint64_t count, Ombix_Result* result) {
    return deliver(result, "result", [&] { return searchTable(objectOf(index), objectOf(table), query, from, count); });
}

Ombix_Error OMBIX_CALL Ombix_Search_List_Table(Ombix_IndexList list, Ombix_TableCursor table, const uint16_t* query,
                                               uint64_t from, uint64_t count, Ombix_Result* result) {
    return deliver(result, "result",
                   [&] { return searchListTable(objectOf(list), objectOf(table), query, from, count); });
}

Ombix_Error OMBIX_CALL Ombix::fillResult(RefListCursor list, TableCursor table, std::uint64_t from, std::uint64_t count,
                                         Ombix_Result* result) {
    return guarded([&] {
        for_each_ref writer(table.getColumnCount(), &required(result, "result"));
        table.forEach(&writer, &list, from, count);
    });
}
