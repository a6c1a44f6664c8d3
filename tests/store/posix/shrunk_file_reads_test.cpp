#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/event_counts.h"
#include "store/sql_helpers.h"
#include "store/work_memory_fixture.h"
#include "support/child_process.h"

namespace torlu::store {
namespace {

class ShrunkFileReadsTest : public testing::WorkMemoryFixture {
  protected:
    // SQLite's own shell, as another program sharing the file, runs `sql` on it.
    void run_in_other_process(const std::string& sql) {
        const auto out = ctx.dir / "other.out";
        const auto err = ctx.dir / "other.err";
        const int code = testing::run_child_process(
            {"/usr/bin/sqlite3", ctx.database.database_path().string(), sql}, {}, out, err);
        std::ifstream errors(err);
        ASSERT_EQ(code, 0) << errors.rdbuf();
    }

    std::uintmax_t file_size() const {
        return std::filesystem::file_size(ctx.database.database_path());
    }
};

// The application's connections read the file through a memory map. Another program may shrink
// the file under a connection that is kept between reads (a clean-up, then VACUUM and a
// checkpoint that cuts the file), and grow it again: the kept connection's next reads must see
// the file as it is, not touch pages past its end.
TEST_F(ShrunkFileReadsTest, AKeptConnectionReadsRightAfterAnotherProgramShrinksAndGrowsTheFile) {
    execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, payload_json) "
        "SELECT 'e' || i, 1700000000 + i, 'x', 'a', hex(randomblob(1000)) FROM n;"
        "PRAGMA wal_checkpoint(TRUNCATE);");
    auto kept = ctx.database.open();
    ASSERT_TRUE(kept);
    ASSERT_GT(testing::query_int(*kept, "PRAGMA mmap_size"), 0);
    const std::string every_byte = "SELECT SUM(length(payload_json)) FROM raw_events";
    EXPECT_EQ(testing::query_int(*kept, every_byte), 3000 * 2000);
    const auto full_size = file_size();

    run_in_other_process(
        "DELETE FROM raw_events WHERE ts_utc > 1700000100; VACUUM; "
        "PRAGMA wal_checkpoint(TRUNCATE);");
    ASSERT_LT(file_size(), full_size / 4);
    EXPECT_EQ(testing::query_int(*kept, every_byte), 100 * 2000);
    EXPECT_EQ(counted_events(*kept), 100);

    run_in_other_process(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, payload_json) "
        "SELECT 'f' || i, 1700005000 + i, 'x', 'a', hex(randomblob(1500)) FROM n;"
        "PRAGMA wal_checkpoint(TRUNCATE);");
    EXPECT_EQ(testing::query_int(*kept, every_byte), 100 * 2000 + 2000 * 3000);
    EXPECT_EQ(counted_events(*kept), 2100);
}

}  // namespace
}  // namespace torlu::store
