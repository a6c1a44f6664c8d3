#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/comes_true_within.h"
#include "support/database_peer_child.h"
#include "support/file_in_place.h"
#include "support/posix/open_descriptors.h"
#include "support/temp_dir.h"

// Another process on the file while the app sets up a database, and then a good copy put back
// over it. Windows keeps a file the app holds open from being renamed or written over: POSIX only.
namespace torlu::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::comes_true_within;
using testing::CopyPutBack;
using testing::DatabasePeerChild;
using testing::execute_directly;
using testing::kCopyPutBacks;
using testing::process_has_open;
using testing::query_int;
using testing::query_text;
using testing::TempDir;

constexpr std::int64_t kGoodThreads = 300;
constexpr std::int64_t kGoodEvents = 500;

// Where the path the app is given leads: to the database file itself, or to a link to it in
// another folder (SQLite keeps the log and its index beside the file the link leads to).
struct PathLayout {
    const char* name;
    bool through_link;
};

const PathLayout kPathLayouts[] = {
    {"the file itself", false},
    {"a link to the file", true},
};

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
            "SELECT 't' || i, printf('%.200c', 'x'), i FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kGoodEvents) +
            ") INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) "
            "SELECT 'e' || i, 1700000000 + i, 'hook', 'app' FROM n");
        ASSERT_TRUE(done) << done.error();
    }
    // Gives the app the path of `layout`; the file it leads to is then `file`.
    fs::path use_layout(const PathLayout& layout) {
        if (!layout.through_link) {
            env.set("ORVANE_TORLU_DB", file.string());
            return file;
        }
        const fs::path link = dir / "linked.db";
        fs::create_directories(linked_file.parent_path());
        if (!fs::is_symlink(link)) {
            fs::create_symlink(linked_file, link);
        }
        env.set("ORVANE_TORLU_DB", link.string());
        return link;
    }
    const fs::path& file_of(const PathLayout& layout) const {
        return layout.through_link ? linked_file : file;
    }
    // One way of reaching the file and putting a copy back, as `for_each_way` hands it over.
    struct Way {
        std::string name;
        fs::path path;       // the path the app is given
        fs::path real_file;  // the file it leads to
        const CopyPutBack& put;
    };
    // Runs `body` for each path layout and each way of putting a copy back, with the app given
    // that layout's path; a fatal failure ends the walk.
    template <typename Body>
    void for_each_way(Body body) {
        for (const PathLayout& layout : kPathLayouts) {
            for (const CopyPutBack& put : kCopyPutBacks) {
                body(Way{std::string(layout.name) + ", " + put.name, use_layout(layout),
                         file_of(layout), put});
                if (HasFatalFailure()) {
                    return;
                }
                remove_database_files(file_of(layout));
            }
        }
    }
    // The database deleted with its log and shared memory, as a user or a clean-up deletes it.
    void remove_database_files() { remove_database_files(file); }
    static void remove_database_files(const fs::path& real_file) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(real_file.string() + suffix);
        }
    }
    void make_empty_file() {
        remove_database_files();
        ASSERT_NO_FATAL_FAILURE(execute_directly(file, "PRAGMA journal_mode = WAL"));
    }
    // What a connection of the app reads, kept or new, and one of another program's.
    void expect_the_good_copy(Database& database, const std::string& name) {
        expect_the_good_copy(database, file, name);
    }
    static void expect_the_good_copy(Database& database, const fs::path& path,
                                     const std::string& name) {
        for (int read = 0; read < 2; ++read) {
            auto connection = database.open();
            ASSERT_TRUE(connection) << name << ": " << connection.error();
            EXPECT_EQ(query_text(*connection, "PRAGMA integrity_check"), "ok") << name;
            EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), kGoodThreads)
                << name << ", read " << read;
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        Connection other(raw);
        EXPECT_EQ(query_text(other, "PRAGMA integrity_check"), "ok") << name;
        EXPECT_EQ(query_int(other, "SELECT count(*) FROM work_threads"), kGoodThreads) << name;
    }
    // Once the app let go of the file it held (its log's index, shared with every program that
    // opens the file, then follows the copy), a program that opens the file anew reads it whole.
    void expect_let_go_and_read_whole_by_another_program(const fs::path& path,
                                                         const fs::path& real_file,
                                                         const std::string& name) {
        EXPECT_TRUE(
            comes_true_within(10s, [&] { return !process_has_open(real_file.string() + "-shm"); }))
            << name << ": the app still holds the old file's log index";
        EXPECT_TRUE(DatabasePeerChild(probe, path, "check", 0ms).wait())
            << name << ": a new reader finds it malformed";
    }
    // What stays in the file once the app has quit (no connection of its left).
    static void expect_the_good_copy_after_quit(const fs::path& path, const std::string& name,
                                                std::int64_t peer_rows_at_least = 0) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        Connection after(raw);
        EXPECT_EQ(query_text(after, "PRAGMA integrity_check"), "ok") << name;
        EXPECT_EQ(query_int(after, "SELECT count(*) FROM raw_events"), kGoodEvents) << name;
        EXPECT_EQ(query_int(after, "SELECT count(*) FROM work_threads"), kGoodThreads) << name;
        if (peer_rows_at_least > 0) {
            EXPECT_GE(query_int(after, "SELECT count(*) FROM peer_writes"), peer_rows_at_least)
                << name;
        }
    }
    // Two connections in use at once, so that both are kept afterwards, each having read.
    static void use_two_connections(Database& database, const std::string& name) {
        auto first = database.open();
        auto second = database.open();
        ASSERT_TRUE(first && second) << name;
        for (auto* connection : {&*first, &*second}) {
            EXPECT_GE(query_int(*connection, "SELECT count(*) FROM work_threads"), 0) << name;
        }
    }
    std::uintmax_t log_size() const { return log_size(file); }
    static std::uintmax_t log_size(const fs::path& real_file) {
        std::error_code error;
        const auto size = fs::file_size(real_file.string() + "-wal", error);
        return error ? 0 : size;
    }

    TempDir dir;
    const fs::path file = dir / "torlu.db";
    const fs::path good = dir / "good.db";
    const fs::path linked_file = dir / "elsewhere" / "torlu.db";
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

// As on the running app: the database deleted while a page shows it, and another program waiting
// to read the new file the moment it is there and holding its read far beyond the set-up's wait
// for readers. The file is whole before any other program can open it, so no page of the set-up
// waits in the log; a copy put back later, in place or renamed over, also through a link, is read
// whole by the app, by a program that opens it anew, and is whole once the app has quit.
TEST_F(PutBackAfterSetupTest, ANewDatabaseIsWholeBeforeAnotherProgramReadsItAndACopyPutBackIsRead) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for_each_way([&](const Way& way) {
        {
            Database database(env, 100ms);
            database.keep_connections(2);
            ASSERT_TRUE(database.open()) << way.name;
            remove_database_files(way.real_file);
            {
                DatabasePeerChild reader(probe, way.path, "read-once-made", 1000ms);
                auto connection = database.open();
                ASSERT_TRUE(connection) << way.name << ": " << connection.error();
                EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0)
                    << way.name;
                EXPECT_TRUE(reader.wait()) << way.name << ": the reader never read the new file";
            }
            EXPECT_EQ(log_size(way.real_file), 0u) << way.name;
            way.put.put_back(good, way.real_file);
            ASSERT_NO_FATAL_FAILURE(
                expect_let_go_and_read_whole_by_another_program(way.path, way.real_file, way.name));
            ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, way.path, way.name));
        }
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy_after_quit(way.path, way.name));
    });
}

// The README's way to put a copy back, while the app runs with its connections kept: the
// collector stopped, its log moved into the file until the shell's checkpoint answers 0|0|0, the
// copy put back, and the collector started again once the app let go of the old file, which it
// does on its own, without a command (as with its windows hidden). The collector keeps its
// connection and writes into the copy; the app, a program that opens the file anew and the file
// once the app has quit all find the copy whole, with the collector's rows.
TEST_F(PutBackAfterSetupTest, TheReadmeWayPutsACopyBackWholeWhileTheAppKeepsItsConnections) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    for_each_way([&](const Way& way) {
        {
            // Kept however long they wait: only the change of file lets them go.
            Database database(env);
            database.keep_connections(2, std::chrono::hours(1));
            ASSERT_TRUE(database.open()) << way.name;
            {
                DatabasePeerChild collector(probe, way.path, "write", 300ms);
                ASSERT_NO_FATAL_FAILURE(use_two_connections(database, way.name));
                EXPECT_TRUE(collector.wait()) << way.name;
            }
            ASSERT_NO_FATAL_FAILURE(use_two_connections(database, way.name));
            EXPECT_TRUE(comes_true_within(
                10s, [&] { return DatabasePeerChild(probe, way.path, "checkpoint", 0ms).wait(); }))
                << way.name << ": the shell's checkpoint never answered 0|0|0";
            // A page's refresh meanwhile: the app holds the file as the checkpoint left it.
            ASSERT_NO_FATAL_FAILURE(use_two_connections(database, way.name));
            way.put.put_back(good, way.real_file);
            ASSERT_NO_FATAL_FAILURE(
                expect_let_go_and_read_whole_by_another_program(way.path, way.real_file, way.name));
            {
                DatabasePeerChild collector(probe, way.path, "write", 300ms);
                ASSERT_NO_FATAL_FAILURE(expect_the_good_copy(database, way.path, way.name));
                EXPECT_TRUE(collector.wait()) << way.name << ": a write of the collector failed";
            }
            auto connection = database.open();
            ASSERT_TRUE(connection) << way.name << ": " << connection.error();
            EXPECT_GE(query_int(*connection, "SELECT count(*) FROM peer_writes"), 1) << way.name;
        }
        ASSERT_NO_FATAL_FAILURE(expect_the_good_copy_after_quit(way.path, way.name, 1));
    });
}

}  // namespace
}  // namespace torlu::store
