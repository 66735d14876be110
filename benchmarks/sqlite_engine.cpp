/*
 * Runs the same queries in SQLite, through SQL text made from the engine-neutral conditions. The
 * constructor creates and fills the table, and the indexes are added by a separate call so that
 * their time and size can be measured alone. The row number is stored as the id, which makes the
 * digests of results comparable with those of the other engines. Errors while preparing or
 * stepping a statement become exceptions.
 */
#include "sqlite_engine.h"

#include <stdexcept>

namespace Ombix::Bench {

namespace {

std::string nameOf(unsigned column) {
    return 'c' + std::to_string(column);
}

std::string conditionText(const Condition& condition) {
    const char* quote = isText(condition.column) ? "'" : "";
    // The values are written without quotes here, so this kind is for number columns.
    if (condition.kind == Condition::HalfOpen) {
        return nameOf(condition.column) + " >= " + condition.values[0] + " AND " + nameOf(condition.column) + " < " +
               condition.values[1];
    }
    std::string values;
    for (const std::string& value : condition.values) {
        // The separator depends on the kind: `c2 BETWEEN 120000 AND 120059`, but `c2 IN
        // (120000,120059)`.
        values += values.empty() ? "" : condition.kind == Condition::Between ? " AND " : ",";
        values += quote + value + quote;
    }
    if (condition.kind == Condition::AnyOf) {
        return nameOf(condition.column) + " IN (" + values + ')';
    }
    return nameOf(condition.column) + (condition.kind == Condition::Between ? " BETWEEN " : " <> ") + values;
}

}  // namespace

SqliteEngine::SqliteEngine(const std::string& path, TableCursor table) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    database_.reset(database);
    // A negative cache size is in KiB, so this allows about 4 GB.
    for (const char* setting : {"journal_mode=OFF", "synchronous=OFF", "cache_size=-4000000", "temp_store=MEMORY",
                                "locking_mode=EXCLUSIVE"}) {
        execute(std::string("PRAGMA ") + setting);
    }

    std::string columns = "id INTEGER PRIMARY KEY";
    std::string parameters = "?";
    for (unsigned column = 0; column < kColumnCount; ++column) {
        columns += ',' + nameOf(column) + (isText(column) ? " TEXT" : " INTEGER");
        parameters += ",?";
    }
    execute("CREATE TABLE quotes(" + columns + ')');

    // One transaction for all the rows, as otherwise each insert would be a transaction of its
    // own.
    execute("BEGIN");
    const Statement insert = prepare("INSERT INTO quotes VALUES(" + parameters + ')');
    for (sqlite3_int64 row = 0; table.moveToRow(row); ++row) {
        sqlite3_bind_int64(insert.get(), 1, row);
        for (unsigned column = 0; column < kColumnCount; ++column) {
            // SQLite counts parameters from 1 and the id takes the first, so column 0 is parameter
            // 2.
            const int parameter = static_cast<int>(column) + 2;
            if (isText(column)) {
                const Ref<unsigned char> text = table.getCellBytes(column);
                // The null destructor tells SQLite not to copy the bytes, so they must last until
                // `step` below, before the cursor moves on. A null pointer is stored as NULL.
                sqlite3_bind_text(insert.get(), parameter, reinterpret_cast<const char*>(text.data),
                                  static_cast<int>(text.length), nullptr);
            } else {
                sqlite3_bind_int64(insert.get(), parameter, table.getCellInt(column));
            }
        }
        step(insert);
        // Makes the statement ready for the next row. The old bindings survive a reset, but all of
        // them are bound again.
        sqlite3_reset(insert.get());
    }
    execute("COMMIT");
}

SqliteEngine::Statement SqliteEngine::prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(database_.get()));
    }
    return {statement, sqlite3_finalize};
}

// Returns true while there is a row to read and false at the end.
bool SqliteEngine::step(const Statement& statement) {
    const int status = sqlite3_step(statement.get());
    if (status != SQLITE_ROW && status != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(database_.get()));
    }
    return status == SQLITE_ROW;
}

void SqliteEngine::createIndexes() {
    for (unsigned column = 0; column < kColumnCount; ++column) {
        execute("CREATE INDEX by_" + nameOf(column) + " ON quotes(" + nameOf(column) + ')');
    }
}

std::uint64_t SqliteEngine::bytes() {
    return run("PRAGMA page_count").sum * run("PRAGMA page_size").sum;
}

std::string SqliteEngine::queryText(const Query& query, const std::string& columns) {
    std::string sql;
    for (const Condition& condition : query.conditions) {
        // The empty text marks the first condition, which brings the SELECT along. A query without
        // conditions gives an empty text.
        sql += (sql.empty() ? "SELECT " + columns + " FROM quotes WHERE " : " AND ") + conditionText(condition);
    }
    return sql;
}

Digest SqliteEngine::run(const std::string& sql) {
    Digest rows;
    // The statement lives as long as the loop and is finalized after it, also when `step` throws.
    for (const Statement statement = prepare(sql); step(statement);) {
        rows.add(sqlite3_column_int64(statement.get(), 0));
    }
    return rows;
}

Digest SqliteEngine::readEveryCell(const std::string& sql) {
    Digest cells;
    for (const Statement statement = prepare(sql); step(statement);) {
        for (int column = 0; column < static_cast<int>(kColumnCount); ++column) {
            // Skips the id in column 0. Texts count by their length in bytes, as in the Ombix
            // reader, so that both digests can be equal.
            cells.add(isText(column) ? sqlite3_column_bytes(statement.get(), column + 1)
                                     : sqlite3_column_int64(statement.get(), column + 1));
        }
    }
    return cells;
}

}  // namespace Ombix::Bench
