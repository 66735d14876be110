#pragma once

#include <sqlite3.h>

#include <memory>

#include "ombix/data/table_cursor.h"
#include "workload.h"

namespace Ombix::Bench {

/// The quotes in SQLite, with a cache that holds everything, no journal and no waiting for the disk.
class SqliteEngine {
public:
    SqliteEngine(const std::string& path, TableCursor table);

    void createIndexes();
    void analyze() { execute("ANALYZE"); }
    [[nodiscard]] std::uint64_t bytes();

    [[nodiscard]] static std::string queryText(const Query& query, const std::string& columns = "id");
    [[nodiscard]] Digest run(const std::string& sql);
    [[nodiscard]] Digest readEveryCell(const std::string& sql = "SELECT * FROM quotes");

private:
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    Statement prepare(const std::string& sql);
    bool step(const Statement& statement);
    void execute(const std::string& sql) { step(prepare(sql)); }

    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database_{nullptr, sqlite3_close};
};

}  // namespace Ombix::Bench
