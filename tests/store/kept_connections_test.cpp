#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/comes_true_within.h"
#include "support/file_in_place.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include "support/posix/open_descriptors.h"
#endif

namespace torlu::store {
namespace {

using testing::execute_directly;
using testing::file_bytes;
using testing::overwrite_in_place;
using testing::query_int;
using testing::TempDir;

class KeptConnectionsTest : public ::testing::Test {
  protected:
    KeptConnectionsTest() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", file.string());
        // However slowly a busy machine runs the test, a kept connection is not closed for
        // waiting.
        database.keep_connections(2, std::chrono::hours(1));
    }

    // Marks the connection the next open gives (a handle's address may come back for a new
    // connection, a temporary table lives exactly as long as its connection).
    void mark_next() {
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        mark(*connection);
    }
    static void mark(Connection& connection) {
        ASSERT_TRUE(connection.execute_batch("CREATE TEMP TABLE IF NOT EXISTS marked (x)"));
    }
    static bool is_marked(Connection& connection) {
        return query_int(connection,
                         "SELECT count(*) FROM temp.sqlite_master WHERE name = 'marked'") == 1;
    }
    bool next_is_marked() {
        auto connection = database.open();
        EXPECT_TRUE(connection) << connection.error();
        return connection && is_marked(*connection);
    }

    TempDir dir;
    std::filesystem::path file = dir / "torlu.db";
    platform::FakeEnvironment env;
    Database database{env};
};

#ifndef _WIN32
// While the process keeps a connection, SQLite keeps the log's index (-shm) as the file was, and
// any program that opens a copy put in its place reads the copy through it. So a kept connection
// is let go of without waiting for the next open: once it has waited its time, or soon after the
// file changed, however long it may wait. The index is closed once no connection holds it.
TEST_F(KeptConnectionsTest, AKeptConnectionIsClosedOnceIdleOrItsFileChanged) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::chrono::milliseconds idle_limit;
        void (*change)(const std::filesystem::path& db, const std::filesystem::path& copy);
    };
    const Case cases[] = {
        {"waited its time", 50ms,
         [](const std::filesystem::path&, const std::filesystem::path&) {}},
        {"written over in place", std::chrono::hours(1),
         [](const std::filesystem::path& db, const std::filesystem::path& copy) {
             overwrite_in_place(db, file_bytes(copy));
         }},
        {"renamed over", std::chrono::hours(1),
         [](const std::filesystem::path& db, const std::filesystem::path& copy) {
             std::filesystem::copy_file(copy, db.string() + ".new");
             std::filesystem::rename(db.string() + ".new", db);
         }},
    };
    {
        Database maker(env);
        ASSERT_TRUE(maker.open());
    }
    // A copy of the database with more in it, so of another size.
    const auto copy = dir / "copy.db";
    std::filesystem::copy_file(file, copy);
    ASSERT_NO_FATAL_FAILURE(execute_directly(
        copy, "CREATE TABLE padding (x); INSERT INTO padding VALUES (zeroblob(20000));"));
    for (const auto& c : cases) {
        Database app(env);
        app.keep_connections(2, c.idle_limit);
        {
            auto connection = app.open();
            ASSERT_TRUE(connection) << c.name << ": " << connection.error();
            mark(*connection);
            EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0) << c.name;
        }
        if (c.idle_limit > 1min) {
            ASSERT_TRUE(testing::process_has_open(file.string() + "-shm")) << c.name;
        }
        c.change(file, copy);
        EXPECT_TRUE(testing::comes_true_within(10s, [&] {
            return !testing::process_has_open(file.string() + "-shm");
        })) << c.name;
        auto connection = app.open();
        ASSERT_TRUE(connection) << c.name;
        EXPECT_FALSE(is_marked(*connection)) << c.name;
    }
}
#endif

TEST_F(KeptConnectionsTest, ANextOpenTakesTheKeptConnectionAndSeesOtherWriters) {
    mark_next();
    EXPECT_TRUE(next_is_marked());

    // Warm its page cache, then write through a connection of its own, as the collector does.
    {
        auto connection = database.open();
        ASSERT_TRUE(connection);
        EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 0);
    }
    ASSERT_NO_FATAL_FAILURE(execute_directly(
        file, "INSERT INTO work_threads (thread_id, title, updated_at) VALUES ('t1', 'x', 1)"));
    auto connection = database.open();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(is_marked(*connection));
    EXPECT_EQ(query_int(*connection, "SELECT count(*) FROM work_threads"), 1);
}

TEST_F(KeptConnectionsTest, AConnectionLeftInATransactionOrWithAStatementIsNotKept) {
    struct Case {
        const char* name;
        const char* left_open;  // run on the connection before it is handed back
    };
    const Case cases[] = {
        {"an open write transaction", "BEGIN IMMEDIATE"},
        {"an open read transaction", "BEGIN; SELECT count(*) FROM raw_events"},
    };
    for (const auto& c : cases) {
        {
            auto connection = database.open();
            ASSERT_TRUE(connection) << c.name;
            mark(*connection);
            ASSERT_TRUE(connection->execute_batch(c.left_open)) << c.name;
        }
        EXPECT_FALSE(next_is_marked()) << c.name;
        // Whatever it held was let go: another writer gets the lock at once.
        ASSERT_NO_FATAL_FAILURE(execute_directly(file, "DELETE FROM raw_events")) << c.name;
    }

    {
        auto connection = database.open();
        ASSERT_TRUE(connection);
        mark(*connection);
        auto statement = connection->prepare("SELECT 1");
        ASSERT_TRUE(statement);
        Connection gone = std::move(*connection);
    }  // the statement outlives the connection's hand-back
    EXPECT_FALSE(next_is_marked());
}

// A connection that found a table missing may hold the schema of a file since replaced in place:
// it is not kept, as one left in a transaction is not.
TEST_F(KeptConnectionsTest, AConnectionThatMetAMissingTableIsNotKept) {
    struct Case {
        const char* name;
        bool (*meet)(Connection& connection);
    };
    const Case cases[] = {
        {"a statement prepared",
         [](Connection& connection) { return !connection.prepare("SELECT * FROM gone"); }},
        {"a batch run",
         [](Connection& connection) {
             return !connection.execute_batch("SELECT 1; DELETE FROM gone;");
         }},
        {"before a later statement that worked",
         [](Connection& connection) {
             const bool failed = !connection.prepare("SELECT * FROM gone");
             return failed && connection.execute_batch("SELECT 1").has_value();
         }},
    };
    for (const auto& c : cases) {
        {
            auto connection = database.open();
            ASSERT_TRUE(connection) << c.name;
            mark(*connection);
            EXPECT_TRUE(c.meet(*connection)) << c.name;
        }
        EXPECT_FALSE(next_is_marked()) << c.name;
    }
    // Other failures do not cost the connection.
    {
        auto connection = database.open();
        ASSERT_TRUE(connection);
        mark(*connection);
        EXPECT_FALSE(connection->prepare("SELEC 1"));
    }
    EXPECT_TRUE(next_is_marked());
}

TEST_F(KeptConnectionsTest, AnOperationsOwnSettingsDoNotCarryOver) {
    {
        auto connection = database.open();
        ASSERT_TRUE(connection);
        sqlite3_busy_timeout(connection->handle(), 0);
    }
    auto connection = database.open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(query_int(*connection, "PRAGMA busy_timeout"), 5000);
}

TEST_F(KeptConnectionsTest, AnotherConfiguredFileGetsItsOwnConnection) {
    mark_next();
    const auto other = dir / "other.db";
    env.set("ORVANE_TORLU_DB", other.string());
    EXPECT_FALSE(next_is_marked());
    EXPECT_TRUE(std::filesystem::exists(other));
}

#ifndef _WIN32
// Windows keeps an open file from being deleted or renamed over, so this needs POSIX.
TEST_F(KeptConnectionsTest, AFileDeletedOrReplacedUnderItIsOpenedAnew) {
    const auto elsewhere = dir / "elsewhere.db";
    ASSERT_NO_FATAL_FAILURE(
        execute_directly(elsewhere, "CREATE TABLE marker (x); INSERT INTO marker VALUES (7)"));
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path& db, const std::filesystem::path& other);
        std::int64_t markers;  // tables named marker in the file the next open reads
    };
    const Case cases[] = {
        {"deleted",
         [](const std::filesystem::path& db, const std::filesystem::path&) {
             std::filesystem::remove(db);
             std::filesystem::remove(db.string() + "-wal");
             std::filesystem::remove(db.string() + "-shm");
         },
         0},
        {"replaced by another database",
         [](const std::filesystem::path& db, const std::filesystem::path& other) {
             std::filesystem::remove(db.string() + "-wal");
             std::filesystem::remove(db.string() + "-shm");
             std::filesystem::copy_file(other, db.string() + ".new");
             std::filesystem::rename(db.string() + ".new", db);
         },
         1},
    };
    for (const auto& c : cases) {
        mark_next();
        c.change(file, elsewhere);
        auto connection = database.open();
        ASSERT_TRUE(connection) << c.name;
        EXPECT_FALSE(is_marked(*connection)) << c.name;
        EXPECT_EQ(
            query_int(*connection, "SELECT count(*) FROM sqlite_master WHERE name = 'marker'"),
            c.markers)
            << c.name;
    }
}
#endif

#ifndef _WIN32
// SQLite keeps a connection's parsed schema while the version number stored in the file is the
// same, and trusts the pages it holds while the log is unchanged. A copy written into the file in
// place (`cp`) that carries the same number but its tables at other pages is read through a new
// connection, not through the layout a kept one remembers. Windows keeps a mapped file from being
// written over: POSIX only.
TEST_F(KeptConnectionsTest, ACopyWrittenInPlaceIsNotReadThroughAKeptConnection) {
    ASSERT_TRUE(database.open());
    ASSERT_NO_FATAL_FAILURE(
        execute_directly(file,
                         "CREATE TABLE first_made (x); CREATE TABLE second_made (x); "
                         "INSERT INTO first_made VALUES (1); INSERT INTO second_made VALUES (2); "
                         "PRAGMA wal_checkpoint(TRUNCATE);"));
    // The copy: the two tables made again after another one, so that neither is where it was.
    const auto copy = dir / "copy.db";
    std::filesystem::copy_file(file, copy);
    ASSERT_NO_FATAL_FAILURE(execute_directly(
        copy,
        "DROP TABLE first_made; DROP TABLE second_made; CREATE TABLE made_before (x); "
        "CREATE TABLE second_made (x); CREATE TABLE first_made (x); "
        "INSERT INTO first_made VALUES (10); INSERT INTO second_made VALUES (20); "
        "PRAGMA wal_checkpoint(TRUNCATE);"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        Connection original(raw);
        const auto version = query_int(original, "PRAGMA schema_version");
        ASSERT_NO_FATAL_FAILURE(
            execute_directly(copy, "PRAGMA schema_version = " + std::to_string(version) +
                                       "; PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    ASSERT_NO_FATAL_FAILURE(mark_next());
    {
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        ASSERT_TRUE(is_marked(*connection));
        EXPECT_EQ(query_int(*connection, "SELECT x FROM first_made"), 1);
    }

    ASSERT_NO_FATAL_FAILURE(overwrite_in_place(file, file_bytes(copy)));
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_FALSE(is_marked(*connection));
    EXPECT_EQ(query_int(*connection, "SELECT x FROM first_made"), 10);
    EXPECT_EQ(query_int(*connection, "SELECT x FROM second_made"), 20);
}
#endif

#ifndef _WIN32
// Windows refuses to shorten a file the app has mapped, so it cannot be overwritten in place.
// While the log's index stays as it was, SQLite trusts the pages a connection holds; a kept
// connection that read the first page of a file overwritten in place by something else must not
// keep answering from it once the good bytes are back, though no other process wrote meanwhile.
TEST_F(KeptConnectionsTest, AFileOverwrittenInPlaceIsReadAnewOnceItsBytesAreBack) {
    ASSERT_NO_FATAL_FAILURE(
        execute_directly(file, "CREATE TABLE marker (x); INSERT INTO marker VALUES (7)"));
    {
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        EXPECT_EQ(query_int(*connection, "SELECT x FROM marker"), 7);
    }
    // The first page in the file, not the log: the log copied in and begun again by one write.
    ASSERT_NO_FATAL_FAILURE(
        execute_directly(file, "PRAGMA wal_checkpoint(TRUNCATE); UPDATE marker SET x = 8;"));
    const std::string good = file_bytes(file);

    ASSERT_NO_FATAL_FAILURE(
        overwrite_in_place(file, "notes, not a database\n" + std::string(4096, 'x')));
    for (int read = 0; read < 2; ++read) {
        // The open's look at the tables fails; a connection handed out fails at its statement.
        auto connection = database.open();
        DbResult<bool> failure = std::unexpected(connection ? std::string() : connection.error());
        if (connection) {
            auto statement = connection->prepare("SELECT x FROM marker");
            failure = statement ? statement->step() : std::unexpected(statement.error());
        }
        ASSERT_FALSE(failure) << read;
        EXPECT_EQ(failure.error(), "file is not a database") << read;
    }

    ASSERT_NO_FATAL_FAILURE(overwrite_in_place(file, good));
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    EXPECT_EQ(query_int(*connection, "SELECT x FROM marker"), 8);
}
#endif

}  // namespace
}  // namespace torlu::store
