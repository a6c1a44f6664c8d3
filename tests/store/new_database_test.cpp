#include "store/new_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/sql_helpers.h"
#include "support/file_in_place.h"
#include "support/folder_entries.h"
#include "support/temp_dir.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::folder_entries;
using testing::query_int;

DbResult<void> make_a_table(Connection& connection) {
    return connection.execute_batch("CREATE TABLE made (x); INSERT INTO made VALUES (1);");
}

// The database is whole in its one file when it takes the name: no log and no temporary file
// beside it, in write-ahead-log mode, and the stamp is of the file at the path.
TEST(NewDatabase, IsWholeInItsOneFileWhenItTakesTheName) {
    testing::TempDir dir;
    const fs::path path = dir / "data" / "torlu.db";
    const auto made = make_missing_database(path, make_a_table);
    ASSERT_TRUE(made);
    EXPECT_EQ(made, platform::file_stamp(path));
    EXPECT_EQ(folder_entries(path.parent_path()), std::vector<std::string>{"torlu.db"});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &raw), SQLITE_OK);
    Connection connection(raw);
    EXPECT_EQ(testing::query_text(connection, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_int(connection, "SELECT x FROM made"), 1);
}

// Another program's file that appeared at the path while the database was made, or a set-up that
// failed: the path keeps what stands there, and nothing of the attempt stays beside it.
TEST(NewDatabase, NeverReplacesWhatAppearedMeanwhileNorLeavesAnythingBehind) {
    testing::TempDir dir;
    const fs::path path = dir / "torlu.db";
    const auto appeared = make_missing_database(path, [&](Connection& connection) {
        std::ofstream(path, std::ios::binary) << "the collector's";
        return make_a_table(connection);
    });
    EXPECT_FALSE(appeared);
    EXPECT_EQ(file_bytes(path), "the collector's");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"torlu.db"});

    const fs::path other = dir / "other.db";
    const auto failed = make_missing_database(other, [](Connection& connection) {
        return connection.execute_batch("CREATE TABLE broken (");
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"torlu.db"});
}

}  // namespace
}  // namespace torlu::store
