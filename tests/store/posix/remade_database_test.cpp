#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/file_in_place.h"
#include "support/temp_dir.h"

// Windows keeps a file the app holds open from being deleted or renamed over: POSIX only.
namespace torlu::store {
namespace {

namespace fs = std::filesystem;
using testing::CopyPutBack;
using testing::execute_directly;
using testing::kCopyPutBacks;
using testing::query_int;
using testing::query_text;
using testing::TempDir;

struct RemovalCase {
    const char* name;
    void (*remove)(const fs::path& file);
};

const RemovalCase kRemovals[] = {
    {"the file alone", [](const fs::path& file) { fs::remove(file); }},
    {"the file with its log and index",
     [](const fs::path& file) {
         for (const char* suffix : {"", "-wal", "-shm"}) {
             fs::remove(file.string() + suffix);
         }
     }},
    {"the whole data folder", [](const fs::path& file) { fs::remove_all(file.parent_path()); }},
};

// The app as it runs: its database in the data folder, set up at start, with the connections
// of its command threads kept between commands.
class RemadeDatabaseTest : public ::testing::Test {
  protected:
    RemadeDatabaseTest() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        database.keep_connections(2);
    }

    // Two connections in use at once, so that both are kept afterwards, each having read the
    // tables.
    void use_two_connections() {
        auto first = database.open();
        auto second = database.open();
        ASSERT_TRUE(first && second);
        for (auto* connection : {&*first, &*second}) {
            EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0);
        }
    }

    // A database of the collector's, with one thread, closed and whole in its one file.
    fs::path make_good_copy() {
        const fs::path good = dir / "good.db";
        platform::FakeEnvironment other_env;
        other_env.set("ORVANE_TORLU_DB", good.string());
        Database other(other_env);
        auto connection = other.open();
        EXPECT_TRUE(connection) << connection.error();
        if (connection) {
            EXPECT_TRUE(
                connection->execute_batch("INSERT INTO work_threads (thread_id, title, updated_at) "
                                          "VALUES ('t1', 'from the good copy', 1)"));
        }
        return good;
    }

    TempDir dir;
    platform::FakeEnvironment env;
    Database database{env};
    const fs::path file = dir / "appdata" / "OrvaneTorlu" / "torlu.db";
};

TEST_F(RemadeDatabaseTest, ADeletedDatabaseIsMadeWholeAndAGoodCopyPutBackIsRead) {
    const fs::path good = make_good_copy();
    for (const RemovalCase& removal : kRemovals) {
        for (const CopyPutBack& put : kCopyPutBacks) {
            const std::string name = std::string(removal.name) + ", " + put.name;
            ASSERT_NO_FATAL_FAILURE(use_two_connections()) << name;
            ASSERT_TRUE(fs::exists(file)) << name;

            removal.remove(file);
            {
                auto connection = database.open();
                ASSERT_TRUE(connection) << name << ": " << connection.error();
                EXPECT_EQ(
                    query_int(*connection,
                              "SELECT count(*) FROM user_settings WHERE brief_threshold = 65"),
                    1)
                    << name;
                EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0) << name;
                EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM privacy_audit_counts"), 8)
                    << name;
            }
            ASSERT_NO_FATAL_FAILURE(use_two_connections()) << name;

            put.put_back(good, file);
            // Every connection the next commands get, kept or new, reads the copy.
            {
                auto first = database.open();
                auto second = database.open();
                ASSERT_TRUE(first && second) << name;
                for (auto* connection : {&*first, &*second}) {
                    EXPECT_EQ(query_text(*connection, "SELECT title FROM work_threads"),
                              "from the good copy")
                        << name;
                }
            }
            // Back to an empty database for the next case.
            ASSERT_NO_FATAL_FAILURE(execute_directly(file, "DELETE FROM work_threads")) << name;
        }
    }
}

}  // namespace
}  // namespace torlu::store
