#include "ombix/capi/boundary.h"
#include "ombix/capi/unexported.h"
#include "ombix/data/table_cursor.h"

using namespace Ombix;

Ombix_Error OMBIX_CALL Ombix_TableCursor_Create(const uint16_t* config, Ombix_TableCursor* table) {
    return deliver(table, "table", [&] { return handleOf(new TableCursor(Configuration(config))); });
}

void OMBIX_CALL Ombix_TableCursor_Destroy(Ombix_TableCursor table) {
    delete pointerOf(table);
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getConfig(Ombix_TableCursor table, uint16_t** config) {
    return deliver(config, "config", [&] { return newUtf16Copy(objectOf(table).getConfig().toString()); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_isEmpty(Ombix_TableCursor table, unsigned char* usable) {
    return deliver(usable, "usable", [&] { return !!objectOf(table); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getName(Ombix_TableCursor table, uint16_t** name) {
    return deliver(name, "name", [&] { return newUtf16Copy(objectOf(table).getName()); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getRowCount(Ombix_TableCursor table, uint64_t* rows) {
    return deliver(rows, "rows", [&] { return objectOf(table).getRowCount(); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getColumnCount(Ombix_TableCursor table, uint32_t* columns) {
    return deliver(columns, "columns", [&] { return objectOf(table).getColumnCount(); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getColumnConfig(Ombix_TableCursor table, uint32_t column, uint16_t** config) {
    return deliver(config, "config", [&] { return newUtf16Copy(objectOf(table).getColumnConfig(column).toString()); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_moveToRow(Ombix_TableCursor table, uint64_t row, unsigned char* moved) {
    return deliver(moved, "moved", [&] { return objectOf(table).moveToRow(row); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellStr(Ombix_TableCursor table, uint32_t column, uint16_t** value) {
    return deliver(value, "value", [&] { return newUtf16Copy(objectOf(table).getCellStr(column)); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellInt(Ombix_TableCursor table, uint32_t column, bool* isInteger,
                                                    int64_t* value) {
    return deliver(value, "value", [&] { return objectOf(table).getCellInt(column, isInteger); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellBytes(Ombix_TableCursor table, uint32_t column, Ombix_Bytes* bytes) {
    return deliver(bytes, "bytes", [&] {
        const Ref<unsigned char> cell = objectOf(table).getCellBytes(column);
        return Ombix_Bytes{cell.data, cell.length};
    });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_addColumn(Ombix_TableCursor table, const uint16_t* config,
                                                   unsigned char* added) {
    return deliver(added, "added", [&] { return objectOf(table).addColumn(Configuration(config)); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_addRow(Ombix_TableCursor table, unsigned char* added) {
    return deliver(added, "added", [&] { return objectOf(table).addRow(); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_setCell(Ombix_TableCursor table, uint32_t column, const uint16_t* value,
                                                 unsigned char* done) {
    return deliver(done, "done", [&] { return objectOf(table).setCell(column, String(value)); });
}

Ombix_Error OMBIX_CALL Ombix_TableCursor_setCellInt(Ombix_TableCursor table, uint32_t column, int64_t value,
                                                    unsigned char* done) {
    return deliver(done, "done", [&] { return objectOf(table).setCell(column, value); });
}
