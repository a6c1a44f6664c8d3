#include "frame/status/database_status.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "frame/commands/dispatch.h"
#include "frame/startup/first_database_open.h"
#include "frame/status/database_recheck.h"
#include "privacy/collector_state.h"
#include "records/json.h"
#include "store/schema_check.h"
#include "store/sqlite.h"
#include "support/file_in_place.h"

namespace torlu {
namespace {

using testing::file_bytes;
using testing::FrameFixture;
using testing::overwrite_in_place;

TEST(DatabaseStatusFromError, ShowsTheReasonWithoutRepeatingThePath) {
    struct Case {
        const char* error;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"unable to open database file: /home/demo/.local/share/OrvaneTorlu/torlu.db",
         "/home/demo/.local/share/OrvaneTorlu/torlu.db", "unable to open database file"},
        {"unable to open database file: C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu\\torlu.db",
         "C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu\\torlu.db", "unable to open database file"},
        {"database is locked", "/srv/torlu.db", "database is locked"},
        {": /srv/torlu.db", "/srv/torlu.db", ": /srv/torlu.db"},  // nothing would be left
        {"file is not a database", "", "file is not a database"},
    };
    for (const Case& c : cases) {
        const DatabaseStatus status = database_status_from_error(c.error, c.path);
        EXPECT_FALSE(status.available);
        EXPECT_EQ(status.reason, c.reason) << c.error;
        EXPECT_EQ(status.path, c.path);
    }
}

// The tray's hint and the pages' banner stay while the database does not open, whatever the
// collector does meanwhile, and both go once it opens.
TEST(DatabaseStatus, TheHintStaysUntilTheDatabaseOpens) {
    FrameFixture fixture;
    const auto blocked = fixture.dir / "blocked.db";
    std::filesystem::create_directories(blocked);  // a folder where the file should be
    fixture.env.set("ORVANE_TORLU_DB", blocked.string());
    auto* tray = fixture.shell.headless_tray();

    auto answer = fixture.invoke("get_database_status", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    const OrderedJson expected = {{"available", false},
                                  {"reason", "unable to open database file"},
                                  {"path", blocked.string()}};
    EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected));
    const std::string hint =
        "TORLU \xE2\x80\x94 The database cannot be opened: unable to open database file: " +
        blocked.string();
    EXPECT_EQ(tray->tooltip(), hint);

    for (const CollectorState state :
         {CollectorState::paused, CollectorState::shield, CollectorState::live}) {
        privacy::update_tray_status(fixture.context, state, nullptr);
        EXPECT_EQ(tray->tooltip(), hint) << collector_state_text(state);
    }
    fixture.take_log();
    (void)get_database_status(fixture.context);
    EXPECT_TRUE(fixture.take_log().empty()) << "an unchanged state touches nothing";

    // The check only looks; a page's command makes the missing database, as at a first start.
    const auto good = fixture.dir / "good.db";
    fixture.env.set("ORVANE_TORLU_DB", good.string());
    EXPECT_FALSE(get_database_status(fixture.context).value().available);
    EXPECT_FALSE(std::filesystem::exists(good));
    ASSERT_TRUE(fixture.invoke("list_work_threads", OrderedJson::object()));
    ASSERT_TRUE(std::filesystem::exists(good));
    const DatabaseStatus opened = get_database_status(fixture.context).value();
    EXPECT_TRUE(opened.available);
    EXPECT_EQ(opened.reason, "");
    EXPECT_EQ(tray->tooltip(),
              std::string(privacy::tray_status_texts(CollectorState::live).tooltip));
    EXPECT_EQ(**fixture.state.database_problem.lock(), "");
}

// Whether a folder's permissions keep this process from writing into it: not as root, and not on
// Windows, where a read-only folder still takes new files.
bool permissions_hold_back_writes() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

constexpr const char* kHintPrefix = "TORLU \xE2\x80\x94 The database cannot be opened: ";

// Whatever keeps the file from opening, the hint says why and which file: SQLite names the path
// in some of its texts and not in others.
TEST(DatabaseStatus, TheHintNamesTheReasonAndThePath) {
    struct Case {
        const char* name;
        void (*arrange)(const std::filesystem::path& file);
        const char* reason;
        // The check only looks: where start-up failed to make the file, there is none.
        const char* check_reason;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [](const std::filesystem::path& file) { std::filesystem::create_directories(file); },
         "unable to open database file", "unable to open database file"},
        {"a text file",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << "notes, not a database\n" << std::string(4096, 'x');
         },
         "file is not a database", "file is not a database"},
        {"a read-only folder",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
             std::filesystem::permissions(
                 file.parent_path(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         "unable to open database file", "the database file does not exist"},
    };
    for (const Case& c : cases) {
        if (std::string_view(c.name) == "a read-only folder" && !permissions_hold_back_writes()) {
            continue;
        }
        FrameFixture fixture;
        const auto file = fixture.dir / c.name / "torlu.db";
        std::filesystem::create_directories(file.parent_path());
        c.arrange(file);
        fixture.env.set("ORVANE_TORLU_DB", file.string());

        const auto opened = open_database_once(fixture.database);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error(), std::string(c.reason) + ": " + file.string()) << c.name;

        auto answer = fixture.invoke("get_database_status", OrderedJson::object());
        ASSERT_TRUE(answer && *answer);
        const OrderedJson expected = {
            {"available", false}, {"reason", c.check_reason}, {"path", file.string()}};
        EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected)) << c.name;
        EXPECT_EQ(fixture.shell.headless_tray()->tooltip(),
                  kHintPrefix + std::string(c.check_reason) + ": " + file.string())
            << c.name;
        std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
    }
}

#ifndef _WIN32
// A database in use, with the schema set up and connections kept, as the app keeps them, that the
// test can swap for a text file the way another program would under the running app. Windows
// keeps a file the app holds open from being moved or replaced.
struct DatabaseSwap : ::testing::Test {
    void SetUp() override {
        fixture.database.keep_connections(2);
        ASSERT_TRUE(open_database_once(fixture.database));
        ASSERT_TRUE(get_database_status(fixture.context).value().available);
        ASSERT_TRUE(fixture.invoke("list_work_threads", OrderedJson::object()));
    }
    // Moves the database aside and puts a text file in its place.
    void swap_for_text() {
        std::filesystem::rename(file, good);
        const auto text = fixture.dir / "notes.txt";
        std::ofstream(text) << "notes, not a database\n" << std::string(4096, 'x');
        std::filesystem::rename(text, file);
    }
    void swap_back() { std::filesystem::rename(good, file); }

    // As the collector leaves the file after a while: its log copied into it and begun again, so
    // the first page is read from the file itself, not from the log.
    void settle() {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        store::Connection collector(raw);
        auto done = collector.execute_batch(
            "PRAGMA wal_checkpoint(TRUNCATE); UPDATE sync_state SET value = '1700000000' "
            "WHERE key = 'collector_heartbeat_utc';");
        ASSERT_TRUE(done) << done.error();
        ASSERT_EQ(std::filesystem::file_size(file.string() + "-wal"), 32u + 24u + 4096u)
            << "one page in the log";
    }
    // The names in the database's folder that belong to it: the file, its log, its index.
    std::vector<std::string> database_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with(file.filename().string())) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    FrameFixture fixture;
    const std::filesystem::path file = fixture.dir / "db" / "torlu.db";
    const std::filesystem::path good = fixture.dir / "good.db";
    headless::HeadlessTray* tray = fixture.shell.headless_tray();
    const std::string hint = kHintPrefix + std::string("file is not a database: ") + file.string();
    const std::string missing_hint =
        kHintPrefix + std::string("the database file does not exist: ") + file.string();
    const std::string live_tooltip{privacy::tray_status_texts(CollectorState::live).tooltip};
};

ino_t inode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}
#endif

// The collector's file can be swapped for something else while the app runs, after the schema
// was set up and with connections kept: the status reads the file, so the banner and the tray's
// hint show it (the native recheck keeps them) and both go once a database is back.
#ifndef _WIN32
TEST_F(DatabaseSwap, AFileThatStopsBeingADatabaseWhileTheAppRunsIsShown) {
    swap_for_text();

    auto answer = fixture.invoke("get_database_status", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    const OrderedJson expected = {
        {"available", false}, {"reason", "file is not a database"}, {"path", file.string()}};
    EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected));
    EXPECT_EQ(tray->tooltip(), hint);

    fixture.clock.advance(kDatabaseRecheckInterval.count());
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(tray->tooltip(), hint) << "the hidden windows' recheck keeps the hint";

    swap_back();
    EXPECT_TRUE(get_database_status(fixture.context).value().available);
    EXPECT_EQ(tray->tooltip(), live_tooltip);
}
#endif

// Hidden pages stop refreshing; the native side checks the database at their pace while they do
// not ask, so the tray's hint comes and goes with no window shown.
TEST(DatabaseRecheck, ChecksOnlyWhileNoPageAsks) {
    FrameFixture fixture;
    const auto file = fixture.dir / "notes.db";
    std::ofstream(file) << "notes, not a database\n" << std::string(4096, 'x');
    fixture.env.set("ORVANE_TORLU_DB", file.string());
    auto* tray = fixture.shell.headless_tray();
    const std::string live_tooltip(privacy::tray_status_texts(CollectorState::live).tooltip);
    const std::string hint = kHintPrefix + std::string("file is not a database: ") + file.string();

    ASSERT_TRUE(fixture.invoke("get_database_status", OrderedJson::object()));
    EXPECT_EQ(tray->tooltip(), hint);

    // The file becomes a database while the window is hidden (the collector makes it anew).
    std::filesystem::remove(file);
    ASSERT_TRUE(store::Database(fixture.env).open());
    fixture.clock.advance(kDatabaseRecheckInterval.count() - 1);
    EXPECT_FALSE(recheck_database_unattended(fixture.context)) << "a page asked just now";
    EXPECT_EQ(tray->tooltip(), hint);
    fixture.clock.advance(1);
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(tray->tooltip(), live_tooltip);
    EXPECT_EQ(**fixture.state.database_problem.lock(), "");

    fixture.clock.advance(kDatabaseRecheckInterval.count() * 4);
    EXPECT_TRUE(recheck_database_unattended(fixture.context)) << "still no page asks";
    EXPECT_EQ(tray->tooltip(), live_tooltip);
}

// The windows rest in the tray with a good database, and then the collector's file is replaced by
// something else: the hint comes at the next check without any page asking, and goes once the
// database is back.
#ifndef _WIN32
TEST_F(DatabaseSwap, SeesAFileReplacedWhileTheWindowsAreHidden) {
    swap_for_text();

    fixture.clock.advance(kDatabaseRecheckInterval.count());
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(tray->tooltip(), hint);

    swap_back();
    fixture.clock.advance(kDatabaseRecheckInterval.count());
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(tray->tooltip(), live_tooltip);
}
#endif

// The database deleted with its log while the windows are hidden is not made again: the check
// only looks, so the tray says the file is missing and names it, a page that asks hears the same,
// and a copy put back is seen at the next check.
#ifndef _WIN32
TEST_F(DatabaseSwap, ADeletedDatabaseIsShownAndNotMadeAgain) {
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto saved = fixture.dir / "saved.db";
    std::filesystem::copy_file(file, saved);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
    }

    for (int check = 0; check < 2; ++check) {
        fixture.clock.advance(kDatabaseRecheckInterval.count());
        EXPECT_TRUE(recheck_database_unattended(fixture.context));
        EXPECT_EQ(tray->tooltip(), missing_hint) << check;
        EXPECT_EQ(database_files(), std::vector<std::string>{}) << check;
    }
    auto answer = fixture.invoke("get_database_status", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    const OrderedJson expected = {{"available", false},
                                  {"reason", "the database file does not exist"},
                                  {"path", file.string()}};
    EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected));
    EXPECT_EQ(database_files(), std::vector<std::string>{});

    std::filesystem::copy_file(saved, file);
    fixture.clock.advance(kDatabaseRecheckInterval.count());
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(tray->tooltip(), live_tooltip);
}

// The good bytes copied back over whatever took the database's place (`cp`, the same file) clear
// the hint at the next check, with the windows hidden or shown, whether or not the database's log
// is still beside it; the pages' own reads find the database again too.
struct CopiedBackCase {
    const char* name;
    void (*put_text)(const std::filesystem::path& file, const std::filesystem::path& scratch);
    bool page_asks;  // a shown window's refresh, else the hidden windows' recheck
};

void PrintTo(const CopiedBackCase& c, std::ostream* out) {
    *out << c.name;
}

class DatabaseCopiedBack : public DatabaseSwap,
                           public ::testing::WithParamInterface<CopiedBackCase> {
  protected:
    // One check as the case makes it: a page's refresh also reads the settings through the
    // connections the commands keep.
    void check() {
        if (GetParam().page_asks) {
            settings = fixture.invoke("get_settings", OrderedJson::object()).value();
            (void)fixture.invoke("get_database_status", OrderedJson::object());
        } else {
            fixture.clock.advance(kDatabaseRecheckInterval.count());
            EXPECT_TRUE(recheck_database_unattended(fixture.context));
        }
    }
    CommandAnswer settings;
};

TEST_P(DatabaseCopiedBack, TheHintGoesAtTheNextCheck) {
    ASSERT_NO_FATAL_FAILURE(settle());
    const std::string good_bytes = file_bytes(file);
    GetParam().put_text(file, fixture.dir.path());
    check();
    EXPECT_EQ(tray->tooltip(), hint);
    if (GetParam().page_asks) {
        EXPECT_FALSE(settings);
    }

    const ino_t text_file = inode_of(file);
    ASSERT_NO_FATAL_FAILURE(overwrite_in_place(file, good_bytes));
    ASSERT_EQ(inode_of(file), text_file);
    check();
    EXPECT_EQ(tray->tooltip(), live_tooltip);
    EXPECT_EQ(**fixture.state.database_problem.lock(), "");
    if (GetParam().page_asks) {
        EXPECT_TRUE(settings) << settings.error();
    }
}

const std::string kText = "notes, not a database\n" + std::string(4096, 'x');

INSTANTIATE_TEST_SUITE_P(
    DatabaseStatus, DatabaseCopiedBack,
    ::testing::ValuesIn(std::vector<CopiedBackCase>{
        {"ReplacedByATextFile_Hidden",
         [](const std::filesystem::path& file, const std::filesystem::path& scratch) {
             std::ofstream(scratch / "notes.txt") << kText;
             std::filesystem::rename(scratch / "notes.txt", file);
         },
         false},
        {"OverwrittenInPlace_Hidden",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             overwrite_in_place(file, kText);
         },
         false},
        {"OverwrittenInPlaceItsLogDeleted_Hidden",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             std::filesystem::remove(file.string() + "-wal");
             std::filesystem::remove(file.string() + "-shm");
             overwrite_in_place(file, kText);
         },
         false},
        {"OverwrittenInPlace_Shown",
         [](const std::filesystem::path& file, const std::filesystem::path&) {
             overwrite_in_place(file, kText);
         },
         true},
    }),
    [](const ::testing::TestParamInfo<CopiedBackCase>& param) { return param.param.name; });
#endif

// The database deleted while the main window is shown, with connections kept: the status says
// it is missing, the page's next command makes it whole as at a first start (the settings
// answer, the status says available only now that the tables are there), and a good copy put
// back afterwards is what the next reads show.
#ifndef _WIN32
struct RemovalCase {
    const char* name;
    void (*remove)(const std::filesystem::path& file);
};

class DatabaseDeletedWhileShown : public DatabaseSwap {
  protected:
    // A database of the collector's, closed and whole in its one file, with one open thread.
    void make_good_copy() {
        platform::FakeEnvironment other_env;
        other_env.set("ORVANE_TORLU_DB", good.string());
        store::Database other(other_env);
        auto connection = other.open();
        ASSERT_TRUE(connection) << connection.error();
        auto done = connection->execute_batch(
            "INSERT INTO work_threads (thread_id, title, priority, updated_at) "
            "VALUES ('t1', 'from the good copy', 90, 1700000000)");
        ASSERT_TRUE(done) << done.error();
    }
    std::vector<std::string> listed_titles() {
        auto answer = fixture.invoke("list_work_threads", OrderedJson::object());
        EXPECT_TRUE(answer && *answer);
        std::vector<std::string> titles;
        if (answer && *answer) {
            for (const auto& thread : **answer) {
                titles.push_back(thread.at("title").get<std::string>());
            }
        }
        return titles;
    }
    std::string status_reason() {
        const DatabaseStatus status = get_database_status(fixture.context).value();
        return status.available ? "available" : status.reason;
    }
};

TEST_F(DatabaseDeletedWhileShown, TheNextCommandMakesItWholeAndAGoodCopyPutBackIsRead) {
    ASSERT_NO_FATAL_FAILURE(make_good_copy());
    const RemovalCase removals[] = {
        {"the file alone", [](const std::filesystem::path& db) { std::filesystem::remove(db); }},
        {"the file with its log and index",
         [](const std::filesystem::path& db) {
             for (const char* suffix : {"", "-wal", "-shm"}) {
                 std::filesystem::remove(db.string() + suffix);
             }
         }},
        {"its whole folder",
         [](const std::filesystem::path& db) { std::filesystem::remove_all(db.parent_path()); }},
    };
    for (const RemovalCase& removal : removals) {
        for (const testing::CopyPutBack& put : testing::kCopyPutBacks) {
            const std::string name = std::string(removal.name) + ", " + put.name;
            EXPECT_EQ(listed_titles(), std::vector<std::string>{}) << name;
            removal.remove(file);
            EXPECT_EQ(status_reason(), "the database file does not exist") << name;

            auto settings = fixture.invoke("get_settings", OrderedJson::object());
            ASSERT_TRUE(settings && *settings) << name << ": " << settings->error();
            EXPECT_EQ((**settings).at("briefThreshold"), 65.0) << name;
            EXPECT_EQ(status_reason(), "available") << name;
            EXPECT_EQ(tray->tooltip(), live_tooltip) << name;
            EXPECT_EQ(listed_titles(), std::vector<std::string>{}) << name;

            put.put_back(good, file);
            for (int read = 0; read < 2; ++read) {
                EXPECT_EQ(listed_titles(), std::vector<std::string>{"from the good copy"})
                    << name << ", read " << read;
            }
            EXPECT_EQ(status_reason(), "available") << name;

            // Back to a database without threads for the next case.
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
            store::Connection other(raw);
            ASSERT_TRUE(other.execute_batch("DELETE FROM work_threads")) << name;
        }
    }
}

// A file that opens as a database but holds none of the tables (made anew by another program)
// is a problem the status shows, until a command's open makes it whole.
TEST_F(DatabaseDeletedWhileShown, AFileWithoutTheTablesIsShownUntilACommandMakesItWhole) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    {
        store::Connection other(raw);
        ASSERT_TRUE(other.execute_batch("PRAGMA user_version = 7"));
    }

    auto answer = fixture.invoke("get_database_status", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    const OrderedJson expected = {{"available", false},
                                  {"reason", std::string(store::kMissingTablesText)},
                                  {"path", file.string()}};
    EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected));
    EXPECT_EQ(tray->tooltip(),
              kHintPrefix + std::string(store::kMissingTablesText) + ": " + file.string());

    ASSERT_TRUE(fixture.invoke("get_settings", OrderedJson::object()).value());
    EXPECT_EQ(status_reason(), "available");
    EXPECT_EQ(tray->tooltip(), live_tooltip);
}
#endif

// Before any page has asked (a start with every window hidden), the start-up hint is checked
// at the first tick.
TEST(DatabaseRecheck, TriesAgainWhenNoPageEverAsked) {
    FrameFixture fixture;
    const auto folder = fixture.dir / "in-the-way.db";
    std::filesystem::create_directories(folder);
    fixture.env.set("ORVANE_TORLU_DB", folder.string());
    const auto opened = open_database_once(fixture.database);
    ASSERT_FALSE(opened);
    **fixture.state.database_problem.lock() = opened.error();

    std::filesystem::remove(folder);
    ASSERT_TRUE(store::Database(fixture.env).open());
    EXPECT_TRUE(recheck_database_unattended(fixture.context));
    EXPECT_EQ(**fixture.state.database_problem.lock(), "");
}

}  // namespace
}  // namespace torlu
