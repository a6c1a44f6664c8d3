#include "store/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_environment.h"
#include "platform/path_text.h"
#include "records/json.h"
#include "store/file_check.h"
#include "store/sql_helpers.h"
#include "support/current_folder.h"
#include "support/file_in_place.h"
#include "support/temp_dir.h"

namespace torlu::store {
namespace {

using testing::execute_directly;
using testing::file_bytes;
using testing::query_int;
using testing::query_text;
using testing::TempDir;

class DatabaseTest : public ::testing::Test {
  protected:
    DatabaseTest() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", (dir / "nested" / "deeper" / "torlu.db").string());
        env.set("COMPUTERNAME", "DESK-1");
    }
    TempDir dir;
    platform::FakeEnvironment env;
};

TEST_F(DatabaseTest, PathsFollowTheEnvironment) {
    Database database(env);
    EXPECT_EQ(database.app_data_dir(), dir / "appdata" / "OrvaneTorlu");
    EXPECT_EQ(database.database_path(), dir / "nested" / "deeper" / "torlu.db");
    EXPECT_EQ(database.database_folder(), dir / "nested" / "deeper");

    env.set("ORVANE_TORLU_DB", "");  // empty counts as unset
    EXPECT_EQ(database.database_path(), dir / "appdata" / "OrvaneTorlu" / "torlu.db");

    env.unset("LOCALAPPDATA");
    env.set("HOME", (dir / "home").string());
#ifdef _WIN32
    // A HOME that Git Bash or an MSYS shell sets is no Windows place for data, nor is XDG.
    EXPECT_EQ(database.app_data_dir(), std::filesystem::path(".") / "OrvaneTorlu");
    env.set("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(database.app_data_dir(), std::filesystem::path(".") / "OrvaneTorlu");
#else
    EXPECT_EQ(database.app_data_dir(), dir / "home" / ".local" / "share" / "OrvaneTorlu");
    env.set("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(database.app_data_dir(), dir / "xdg" / "OrvaneTorlu");
#endif
    // An empty LOCALAPPDATA names no folder: the data stays where an unset one puts it, not in
    // a relative "OrvaneTorlu" under whatever folder the program started in.
    const auto without_local_app_data = database.app_data_dir();
    env.set("LOCALAPPDATA", "");
    EXPECT_EQ(database.app_data_dir(), without_local_app_data);
}

// A profile such as C:\Users\José holds the data folder; the database may be named anywhere.
TEST_F(DatabaseTest, NonAsciiFolderNamesHoldTheDatabase) {
    const auto named = [&](const char* utf8) {
        return platform::path_to_utf8(dir / platform::path_from_utf8(utf8));
    };
    struct Case {
        const char* what;
        std::optional<std::string> local_app_data;
        std::optional<std::string> database;
        std::string expected_file;
    };
    const Case cases[] = {
        {"data folder", named("José/AppData/Local"), std::nullopt,
         named("José/AppData/Local/OrvaneTorlu/torlu.db")},
        {"database path", std::nullopt, named("日本 𝄞/Überblick.db"), named("日本 𝄞/Überblick.db")},
    };
    for (const auto& c : cases) {
        platform::FakeEnvironment own;
        if (c.local_app_data) {
            own.set("LOCALAPPDATA", *c.local_app_data);
        }
        if (c.database) {
            own.set("ORVANE_TORLU_DB", *c.database);
        }
        Database database(own);
        auto connection = database.open();
        ASSERT_TRUE(connection) << c.what << ": " << connection.error();
        EXPECT_EQ(
            query_text(*connection, "SELECT value FROM sync_state WHERE key='schema_version'"), "2")
            << c.what;
        EXPECT_TRUE(std::filesystem::is_regular_file(platform::path_from_utf8(c.expected_file)))
            << c.what;
    }
}

using testing::CurrentFolder;

TEST_F(DatabaseTest, WithoutLocalAppDataOrAHomeTheDatabaseIsMadeUnderTheCurrentFolder) {
    env.unset("LOCALAPPDATA");
    env.unset("ORVANE_TORLU_DB");
#ifdef _WIN32
    env.set("HOME", (dir / "home").string());
#endif
    const CurrentFolder here(dir / "work");
    Database database(env);
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "work" / "OrvaneTorlu" / "torlu.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));
}

TEST_F(DatabaseTest, FreshDatabaseGetsSchemaAndSeeds) {
    std::filesystem::create_directories(dir / "profile" / "Documents");
    std::filesystem::create_directories(dir / "profile" / "source" / "repos");
    env.set("USERPROFILE", (dir / "profile").string());
    Database database(env);
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();

    EXPECT_EQ(query_int(*connection,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                        "('raw_events','work_threads','thread_edges','sync_state','user_settings',"
                        "'privacy_audit_counts')"),
              6);
    EXPECT_EQ(query_text(*connection, "SELECT value FROM sync_state WHERE key='schema_version'"),
              "2");
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM sync_state"), 3);
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM privacy_audit_counts"), 8);
    EXPECT_EQ(query_text(*connection, "SELECT sync_mode FROM user_settings WHERE id = 1"),
              "local_only");
    EXPECT_EQ(query_text(*connection, "SELECT device_name FROM user_settings WHERE id = 1"),
              "DESK-1");
    const std::string expected_folders =
        nlohmann::json({(dir / "profile" / "Documents").string(),
                        (dir / "profile" / "source" / "repos").string()})
            .dump();
    EXPECT_EQ(query_text(*connection, "SELECT watched_folders_json FROM user_settings"),
              expected_folders);
    EXPECT_EQ(query_text(*connection, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_int(*connection, "PRAGMA busy_timeout"), 5000);
}

TEST_F(DatabaseTest, SeedsKeepExistingValuesOnASecondStart) {
    {
        Database first(env);
        auto connection = first.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(
            "UPDATE sync_state SET value = '99' WHERE key = 'collector_heartbeat_utc';"
            "UPDATE sync_state SET value = '1' WHERE key = 'schema_version';"
            "UPDATE user_settings SET device_name = 'kept', watched_folders_json = '[\"x\"]';"));
    }
    env.unset("COMPUTERNAME");
    Database second(env);
    auto connection = second.open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(
        query_text(*connection, "SELECT value FROM sync_state WHERE key='collector_heartbeat_utc'"),
        "99");
    EXPECT_EQ(query_text(*connection, "SELECT value FROM sync_state WHERE key='schema_version'"),
              "2");
    EXPECT_EQ(query_text(*connection, "SELECT device_name FROM user_settings"), "kept");
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM user_settings"), 1);
}

TEST_F(DatabaseTest, MigratesThreadsTableWithoutSnoozeColumn) {
    struct Case {
        const char* name;
        const char* setup;
        const char* stored_snooze_column;
    };
    const Case cases[] = {
        {"old table gains the column",
         "CREATE TABLE work_threads (thread_id TEXT PRIMARY KEY, title TEXT NOT NULL, "
         "updated_at INTEGER NOT NULL); INSERT INTO work_threads VALUES ('t1', 'x', 1);",
         "snoozed_until"},
        {"capitalised column is taken as present",
         "CREATE TABLE work_threads (thread_id TEXT PRIMARY KEY, title TEXT NOT NULL, "
         "updated_at INTEGER NOT NULL, SNOOZED_UNTIL INTEGER NOT NULL DEFAULT 0);"
         "INSERT INTO work_threads VALUES ('t1', 'x', 1, 0);",
         "SNOOZED_UNTIL"},
    };
    for (const auto& c : cases) {
        TempDir own;
        env.set("ORVANE_TORLU_DB", (own / "torlu.db").string());
        ASSERT_NO_FATAL_FAILURE(execute_directly(own / "torlu.db", c.setup)) << c.name;
        Database database(env);
        auto connection = database.open();
        ASSERT_TRUE(connection) << c.name;
        EXPECT_EQ(query_text(*connection,
                             "SELECT group_concat(name) FROM pragma_table_info('work_threads') "
                             "WHERE lower(name) = 'snoozed_until'"),
                  c.stored_snooze_column)
            << c.name;
        EXPECT_EQ(query_int(*connection, "SELECT snoozed_until FROM work_threads"), 0) << c.name;
        EXPECT_EQ(query_int(*connection,
                            "SELECT count(*) FROM sqlite_master "
                            "WHERE name = 'idx_work_threads_snoozed'"),
                  1)
            << c.name;
    }
}

TEST_F(DatabaseTest, DefaultsForMissingProfileAndComputerName) {
    env.unset("COMPUTERNAME");
    env.set("USERPROFILE", (dir / "no-such-profile").string());
    Database database(env);
    EXPECT_EQ(database.device_name(), "Quib-Work");
    EXPECT_TRUE(database.default_watched_folders().empty());
    env.set("COMPUTERNAME", "");
    EXPECT_EQ(database.device_name(), "");
}

// Without a profile the POSIX build watches the home folder's own folders, under the names the
// desktop gave them. Windows keeps them in the profile alone: a HOME set by Git Bash or an MSYS
// shell is not read, and nothing is watched. An empty USERPROFILE is no profile: run from a
// folder that holds "Downloads" and "Documents", it must not make them watched folders.
TEST_F(DatabaseTest, WithoutAProfileOnlyPosixWatchesTheHomeFolders) {
    const auto home = dir / "home";
    for (const char* folder : {"Schreibtisch", "Downloads", "Documents", "source/repos"}) {
        std::filesystem::create_directories(home / folder);
        std::filesystem::create_directories(dir / "started-here" / folder);
    }
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const testing::CurrentFolder started_here(dir / "started-here");
    env.set("HOME", home.string());
#ifdef _WIN32
    const std::vector<std::string> expected;
#else
    const std::vector<std::string> expected = {(home / "Downloads").string(),
                                               (home / "Schreibtisch").string(),
                                               (home / "source" / "repos").string()};
#endif
    for (const std::optional<std::string>& profile :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        const std::string name = profile ? "empty USERPROFILE" : "no USERPROFILE";
        if (profile) {
            env.set("USERPROFILE", *profile);
        } else {
            env.unset("USERPROFILE");
        }
        env.set("ORVANE_TORLU_DB", (dir / (name + ".db")).string());
        Database database(env);
        EXPECT_EQ(database.default_watched_folders(), expected) << name;
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        EXPECT_EQ(query_text(*connection, "SELECT watched_folders_json FROM user_settings"),
                  nlohmann::json(expected).dump())
            << name;
    }
}

TEST_F(DatabaseTest, FailedOpenReportsPathAndSetUpRunsOnALaterOpen) {
    // A folder where the database file should be: the open fails whatever the user's rights.
    const auto blocked = dir / "blocked.db";
    std::filesystem::create_directories(blocked);
    env.set("ORVANE_TORLU_DB", blocked.string());
    Database database(env);
    auto failed = database.open();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "unable to open database file: " + blocked.string());

    env.set("ORVANE_TORLU_DB", (dir / "good.db").string());
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM user_settings"), 1);
}

TEST_F(DatabaseTest, SetUpThatFailedIsRetriedByTheNextOpen) {
    Database database(env);
    // A settings table whose seeding aborts while the flag row exists.
    ASSERT_NO_FATAL_FAILURE(execute_directly(
        database.database_path(),
        "CREATE TABLE block_seed (x INTEGER); INSERT INTO block_seed VALUES (1);"
        "CREATE TABLE user_settings (id INTEGER PRIMARY KEY, watched_folders_json TEXT, "
        "device_name TEXT);"
        "CREATE TRIGGER refuse BEFORE INSERT ON user_settings "
        "WHEN EXISTS (SELECT 1 FROM block_seed) BEGIN SELECT RAISE(ABORT, 'busy'); END;"));
    // Refused half-way, the set-up leaves none of its tables: the open answers why.
    auto first = database.open();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "busy");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(database.database_path().string().c_str(), &raw), SQLITE_OK);
        Connection look(raw);
        EXPECT_EQ(query_int(look, "SELECT count(*) FROM sqlite_master WHERE name = 'work_threads'"),
                  0);
    }
    ASSERT_NO_FATAL_FAILURE(execute_directly(database.database_path(), "DELETE FROM block_seed"));

    auto second = database.open();
    ASSERT_TRUE(second);
    EXPECT_EQ(query_int(*second, "SELECT count(*) FROM user_settings"), 1);
}

TEST_F(DatabaseTest, WriteLockHeldBrieflyIsWaitedOut) {
    Database database(env);
    ASSERT_TRUE(database.open());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(database.database_path().string().c_str(), &raw), SQLITE_OK);
    Connection holder(raw);
    ASSERT_TRUE(
        holder.execute_batch("BEGIN IMMEDIATE; UPDATE user_settings SET device_name = 'h';"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)holder.execute_batch("COMMIT;");
    });
    auto connection = database.open();
    ASSERT_TRUE(connection);
    auto update = connection->execute_batch("UPDATE user_settings SET onboarding_completed = 1");
    release.join();
    EXPECT_TRUE(update) << update.error();
}

// Another process (here a second connection) holding the write lock of the database file, as
// the collector does while it writes.
class WriteLockHolder {
  public:
    explicit WriteLockHolder(const std::filesystem::path& file, const std::string& inside = "") {
        std::filesystem::create_directories(file.parent_path());
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        connection_.emplace(raw);
        auto begun = connection_->execute_batch("BEGIN IMMEDIATE;" + inside);
        EXPECT_TRUE(begun) << begun.error();
    }
    void release() {
        auto committed = connection_->execute_batch("COMMIT");
        EXPECT_TRUE(committed) << committed.error();
    }

  private:
    std::optional<Connection> connection_;
};

// A new database file whose creator holds the write lock while it lays down its own tables: a
// first open can neither switch the file to the write-ahead log nor create the tables, so its
// command answers that the database is locked, and nothing of the other writer is lost.
TEST_F(DatabaseTest, FirstOpenOfANewFileAnotherProcessIsWritingAnswersLocked) {
    Database database(env, std::chrono::milliseconds(200));
    WriteLockHolder collector(database.database_path(), "CREATE TABLE collector_own (a);");
    auto blocked = database.open();
    ASSERT_FALSE(blocked) << "a connection to a database without its tables";
    EXPECT_EQ(blocked.error(), "database is locked");

    collector.release();
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_EQ(query_text(*connection, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM user_settings"), 1);
    EXPECT_EQ(
        query_int(*connection, "SELECT count(*) FROM sqlite_master WHERE name = 'collector_own'"),
        1);
    EXPECT_EQ(query_text(*connection, "PRAGMA integrity_check"), "ok");
}

// Opens that wait for a set-up attempt do not each make their own after it failed: they answer
// its failure. (Were they to try again one after another, the lock released right after the
// first failure would let the next attempt succeed.)
TEST_F(DatabaseTest, OpensWaitingOnAFailedSetUpAnswerItsFailure) {
    Database database(env, std::chrono::milliseconds(3000));
    WriteLockHolder collector(database.database_path(), "CREATE TABLE collector_own (a);");
    constexpr int kOpens = 5;
    std::promise<void> first_done;
    std::atomic<int> done = 0;
    std::vector<std::string> answers(kOpens);
    std::vector<std::thread> threads;
    for (int i = 0; i < kOpens; ++i) {
        threads.emplace_back([&, i] {
            auto opened = database.open();
            answers[i] = opened ? "connection" : opened.error();
            if (++done == 1) {
                first_done.set_value();
            }
        });
    }
    first_done.get_future().wait();
    collector.release();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(answers, std::vector<std::string>(kOpens, "database is locked"));
    EXPECT_TRUE(database.open()) << "the next open sets the schema up";
}

// A database that has its tables is usable while the collector holds the write lock: the
// set-up's remaining writes wait for a later open, and the open does not wait for the lock.
TEST_F(DatabaseTest, OpenOfAUsableDatabaseDoesNotWaitForTheWriteLock) {
    {
        Database earlier(env);
        ASSERT_TRUE(earlier.open());
    }
    // An older version's database: the set-up has an index to make.
    ASSERT_NO_FATAL_FAILURE(execute_directly(env.get("ORVANE_TORLU_DB").value(),
                                             "DROP INDEX idx_work_threads_updated"));
    Database database(env, std::chrono::seconds(60));
    WriteLockHolder collector(database.database_path());
    std::atomic<bool> released = false;
    std::promise<void> opened;
    std::thread watchdog([&, opened_future = opened.get_future()] {
        // Only for a failing build: lets an open that waits for the lock come back.
        if (opened_future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            released = true;
            collector.release();
        }
    });
    auto connection = database.open();
    const bool answered_while_locked = !released;
    opened.set_value();
    watchdog.join();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_TRUE(answered_while_locked);
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM user_settings"), 1);
    if (!released) {
        collector.release();
    }
    auto later = database.open();
    ASSERT_TRUE(later);
    EXPECT_EQ(
        query_int(*later,
                  "SELECT count(*) FROM sqlite_master WHERE name = 'idx_work_threads_updated'"),
        1);
}

// Opens that come at once to a new file (the pages' reads of a database made anew) each find
// it whole: none sees the tables before the rows the set-up puts in them.
TEST_F(DatabaseTest, OpensAtOnceOfANewFileEachFindItsRows) {
    constexpr int kRounds = 40;
    constexpr int kOpens = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        env.set("ORVANE_TORLU_DB",
                (dir / ("round-" + std::to_string(round)) / "torlu.db").string());
        Database database(env);
        std::atomic<int> ready = 0;
        std::vector<std::future<std::string>> seen;
        for (int open = 0; open < kOpens; ++open) {
            seen.push_back(std::async(std::launch::async, [&] {
                ++ready;
                while (ready.load() < kOpens) {
                    std::this_thread::yield();
                }
                auto connection = database.open();
                if (!connection) {
                    return connection.error();
                }
                return std::to_string(
                           query_int(*connection, "SELECT count(*) FROM user_settings")) +
                       " settings row, " +
                       std::to_string(query_int(*connection, "SELECT count(*) FROM sync_state")) +
                       " sync keys";
            }));
        }
        for (auto& each : seen) {
            EXPECT_EQ(each.get(), "1 settings row, 3 sync keys");
        }
    }
}

// A look at a database that is not there makes nothing: not the file, its log or index, nor its
// folder; the answer names the missing file, apart from a file that is there and does not open.
TEST_F(DatabaseTest, OpenExistingMakesNothingWhereThereIsNoFile) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        void (*arrange)(const std::filesystem::path& file);
        std::string reason;
    };
    const std::string missing(kMissingDatabaseText);
    const Case cases[] = {
        {"no file in its folder", dir / "here" / "torlu.db",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
         },
         missing},
        {"no folder", dir / "gone" / "deeper" / "torlu.db", [](const std::filesystem::path&) {},
         missing},
#ifndef _WIN32
        {"a link to nothing", dir / "link" / "torlu.db",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
             std::filesystem::create_symlink(file.parent_path() / "target.db", file);
         },
         missing},
#endif
        {"a folder in the file's place", dir / "folder" / "torlu.db",
         [](const std::filesystem::path& file) { std::filesystem::create_directories(file); },
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        c.arrange(c.file);
        const auto before =
            std::filesystem::exists(c.file.parent_path())
                ? std::distance(std::filesystem::directory_iterator(c.file.parent_path()), {})
                : -1;
        env.set("ORVANE_TORLU_DB", c.file.string());
        Database database(env);
        auto opened = database.open_existing();
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error(), c.reason + ": " + platform::path_to_utf8(c.file)) << c.name;
        const auto after =
            std::filesystem::exists(c.file.parent_path())
                ? std::distance(std::filesystem::directory_iterator(c.file.parent_path()), {})
                : -1;
        EXPECT_EQ(after, before) << c.name << ": nothing is added beside it";
        EXPECT_FALSE(std::filesystem::exists(c.file.parent_path() / "target.db")) << c.name;
    }
}

// A look changes nothing in the file: no set-up on a database without the app's tables, the
// journal mode kept, and a log another program left neither copied in nor removed, yet read.
TEST_F(DatabaseTest, OpenExistingChangesNothingInTheFile) {
    struct Case {
        const char* name;
        const char* journal_mode;
    };
    for (const Case c : {Case{"rollback journal", "DELETE"}, Case{"write-ahead log", "WAL"}}) {
        const auto file = dir / c.journal_mode / "torlu.db";
        env.set("ORVANE_TORLU_DB", file.string());
        std::filesystem::create_directories(file.parent_path());
        {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
            Connection other(raw);
            // Left as a program that stopped leaves it: its last writes still in the log.
            sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            ASSERT_TRUE(
                other.execute_batch("PRAGMA journal_mode = " + std::string(c.journal_mode) +
                                    "; CREATE TABLE notes (x); INSERT INTO notes VALUES (7);"));
        }
        const std::string wal = file.string() + "-wal";
        const std::string main_before = file_bytes(file);
        const std::string wal_before = file_bytes(wal);
        ASSERT_EQ(std::filesystem::exists(wal), c.journal_mode == std::string("WAL")) << c.name;

        Database database(env);
        {
            auto connection = database.open_existing();
            ASSERT_TRUE(connection) << connection.error();
            EXPECT_TRUE(check_database_file(*connection)) << c.name;
            EXPECT_EQ(query_int(*connection, "SELECT x FROM notes"), 7) << c.name;
        }
        EXPECT_EQ(file_bytes(file), main_before) << c.name;
        EXPECT_EQ(std::filesystem::exists(wal), c.journal_mode == std::string("WAL")) << c.name;
        EXPECT_EQ(file_bytes(wal), wal_before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal")) << c.name;
    }
}

}  // namespace
}  // namespace torlu::store
