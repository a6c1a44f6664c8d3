#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/database_peer_child.h"
#include "support/file_in_place.h"
#include "support/temp_dir.h"

// Another process on the file while the app sets up a database, and then a good copy put back
// over it. Windows keeps a file the app holds open from being renamed or written over: POSIX only.
namespace torlu::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CopyPutBack;
using testing::DatabasePeerChild;
using testing::execute_directly;
using testing::kCopyPutBacks;
using testing::query_int;
using testing::query_text;
using testing::TempDir;

constexpr std::int64_t kGoodThreads = 300;

// The app as it runs, with the connections of its command threads kept between commands; its
// database has just been deleted and another program has made the file again, empty, in
// write-ahead-log mode, so that a second process can be at work on it before the app's set-up
// begins.
class PutBackAfterSetupTest : public ::testing::Test {
  protected:
    PutBackAfterSetupTest() { env.set("ORVANE_TORLU_DB", file.string()); }

    // A database of the collector's with many threads over many pages, closed and whole in its
    // one file.
    void make_good_copy() {
        platform::FakeEnvironment other_env;
        other_env.set("ORVANE_TORLU_DB", good.string());
        Database other(other_env);
        auto connection = other.open();
        ASSERT_TRUE(connection) << connection.error();
        auto done = connection->execute_batch(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kGoodThreads) +
            ") INSERT INTO work_threads (thread_id, title, updated_at) "
            "SELECT 't' || i, printf('%.200c', 'x'), i FROM n");
        ASSERT_TRUE(done) << done.error();
    }
    // The database deleted with its log and shared memory, as a user or a clean-up deletes it.
    void remove_database_files() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(file.string() + suffix);
        }
    }
    void make_empty_file() {
        remove_database_files();
        ASSERT_NO_FATAL_FAILURE(execute_directly(file, "PRAGMA journal_mode = WAL"));
    }
    // What a connection of the app reads, kept or new, and one of another program's.
    void expect_the_good_copy(Database& database, const std::string& name) {
        for (int read = 0; read < 2; ++read) {
            auto connection = database.open();
            ASSERT_TRUE(connection) << name << ": " << connection.error();
            EXPECT_EQ(query_text(*connection, "PRAGMA integrity_check"), "ok") << name;
            EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), kGoodThreads)
                << name << ", read " << read;
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        Connection other(raw);
        EXPECT_EQ(query_text(other, "PRAGMA integrity_check"), "ok") << name;
        EXPECT_EQ(query_int(other, "SELECT count(*) FROM work_threads"), kGoodThreads) << name;
    }
    std::uintmax_t log_size() const {
        std::error_code error;
        const auto size = fs::file_size(file.string() + "-wal", error);
        return error ? 0 : size;
    }

    TempDir dir;
    const fs::path file = dir / "torlu.db";
    const fs::path good = dir / "good.db";
    const fs::path probe = TORLU_DATABASE_PEER_PROBE;
    platform::FakeEnvironment env;
};

TEST_F(PutBackAfterSetupTest, AReaderDuringTheSetUpIsWaitedForAndTheCopyIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for (const CopyPutBack& put : kCopyPutBacks) {
        Database database(env);
        database.keep_connections(2);
        ASSERT_NO_FATAL_FAILURE(make_empty_file()) << put.name;
        {
            DatabasePeerChild reader(probe, file, "read", 300ms);
            auto connection = database.open();
            ASSERT_TRUE(connection) << put.name << ": " << connection.error();
            EXPECT_TRUE(reader.wait()) << put.name;
        }
        EXPECT_EQ(log_size(), 0u) << put.name;
        put.put_back(good, file);
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, put.name));
    }
}

// As on the running app: the database deleted, a command makes it anew while another program
// reads it over and over.
TEST_F(PutBackAfterSetupTest, AFileMadeAnewWhileAnotherProcessKeepsReadingIsPutBackWhole) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for (const CopyPutBack& put : kCopyPutBacks) {
        Database database(env);
        database.keep_connections(2);
        remove_database_files();
        {
            DatabasePeerChild reader(probe, file, "poll", 1000ms);
            for (int command = 0; command < 3; ++command) {
                auto connection = database.open();
                ASSERT_TRUE(connection) << put.name << ": " << connection.error();
                EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0);
            }
            EXPECT_TRUE(reader.wait()) << put.name;
        }
        ASSERT_TRUE(database.open()) << put.name;
        EXPECT_EQ(log_size(), 0u) << put.name;
        put.put_back(good, file);
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, put.name));
    }
}

// A reader still at work when the set-up stops waiting for it keeps the set-up's pages in the
// log; the next command's open empties it once the reader is gone.
TEST_F(PutBackAfterSetupTest, ALogAReaderKeptFullIsEmptiedByTheNextOpen) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for (const CopyPutBack& put : kCopyPutBacks) {
        Database database(env, 100ms);
        database.keep_connections(2);
        ASSERT_NO_FATAL_FAILURE(make_empty_file()) << put.name;
        {
            DatabasePeerChild reader(probe, file, "read", 1000ms);
            auto connection = database.open();
            ASSERT_TRUE(connection) << put.name << ": " << connection.error();
            EXPECT_GT(log_size(), 0u) << put.name << ": the reader held the log";
            EXPECT_TRUE(reader.wait()) << put.name;
        }
        ASSERT_TRUE(database.open()) << put.name;
        EXPECT_EQ(log_size(), 0u) << put.name;
        put.put_back(good, file);
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, put.name));
    }
}

// The collector's own writes go through the log too, and SQLite would read them into a copy put
// back: the way the README gives (stop the collector, move the log into the file) puts a copy back
// whole after a collector wrote all through the set-up.
TEST_F(PutBackAfterSetupTest, ACopyPutBackAfterTheCollectorStoppedAndItsLogWasEmptiedIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for (const CopyPutBack& put : kCopyPutBacks) {
        Database database(env);
        database.keep_connections(2);
        ASSERT_NO_FATAL_FAILURE(make_empty_file()) << put.name;
        {
            DatabasePeerChild writer(probe, file, "write", 500ms);
            for (int command = 0; command < 3; ++command) {
                auto connection = database.open();
                ASSERT_TRUE(connection) << put.name << ": " << connection.error();
                EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0);
            }
            EXPECT_TRUE(writer.wait()) << put.name;
        }
        {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
            Connection shell(raw);
            auto statement = shell.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
            ASSERT_TRUE(statement);
            ASSERT_TRUE(statement->step().value_or(false));
            EXPECT_EQ(statement->column_int64(0).value_or(-9), 0) << put.name << ": not busy";
            EXPECT_EQ(statement->column_int64(1).value_or(-9), 0) << put.name << ": log empty";
        }
        put.put_back(good, file);
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, put.name));
    }
}

}  // namespace
}  // namespace torlu::store
