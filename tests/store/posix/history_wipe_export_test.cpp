/*
 * Tests, on POSIX, for wiping the local history and exporting the open threads as a JSON ledger.
 * WipeTest fills the fixture's database with secret titles, sync state, privacy counters and
 * settings, and checks after a wipe which of them are emptied and which are kept.
 * SleepCountingFiles and OtherProcessReading work together to show that a read transaction held by
 * the sqlite3 shell in another process does not make the wipe wait through its busy timeout.
 * ExportTest checks the ledger file written into the data folder: its exact text, which threads it
 * leaves out, its 200-thread limit, its 0600 mode, its replacement on a second export, and its
 * failures.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_replace.h"
#include "store/work_memory_commands.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::EventRow;
using testing::ThreadRow;

// Reads the whole file as bytes. A file that cannot be opened reads as no text, so wait_for_text
// treats a ready file not yet written as no match and keeps polling.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class WipeTest : public testing::WorkMemoryFixture {
  protected:
    // Sets one value for each check in expect_wiped, so every kept value is shown to have survived
    // the wipe rather than to be a default.
    void fill() {
        insert(ThreadRow{.id = "t1", .title = "secret-thread-title"});
        insert(EventRow{.id = "e1", .title = "secret-window-title"});
        link("t1", "e1");
        execute(
            "UPDATE sync_state SET value = '1699999999' WHERE key = 'last_synced_ts_utc';"
            "INSERT INTO sync_state (key, value) VALUES ('collector_state', 'paused');"
            "UPDATE sync_state SET value = '1699999000' WHERE key = 'collector_heartbeat_utc';"
            "UPDATE privacy_audit_counts SET dropped_count = 5 WHERE reason = 'secret_file';"
            "UPDATE user_settings SET device_name = 'KEEP-ME', brief_threshold = 50.0;");
    }

    // History tables and event_quarter_counts must be empty, and last_synced_ts_utc is reset to
    // "0". Collector state, heartbeat, schema version, counters and settings keep their values,
    // and all 8 privacy_audit_counts rows remain, so the wipe does not delete counter rows.
    void expect_wiped() {
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM raw_events"), 0);
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM work_threads"), 0);
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM thread_edges"), 0);
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'last_synced_ts_utc'"), "0");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'collector_state'"),
                  "paused");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'collector_heartbeat_utc'"),
                  "1699999000");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'schema_version'"), "2");
        EXPECT_EQ(query_int("SELECT dropped_count FROM privacy_audit_counts "
                            "WHERE reason = 'secret_file'"),
                  5);
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM privacy_audit_counts"), 8);
        EXPECT_EQ(query_text("SELECT device_name FROM user_settings WHERE id = 1"), "KEEP-ME");
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM event_quarter_counts"), 0);
    }
};

// Counts the sleeps of every connection opened while it is installed: SQLite's busy timeout
// waits by sleeping through the default file layer.
class SleepCountingFiles {
  public:
    // Copies the default VFS so that every entry point except xSleep forwards to it unchanged.
    // Registering it with makeDflt = 1 makes it the default, so connections opened without naming
    // a VFS sleep through it.
    SleepCountingFiles() {
        base_ = sqlite3_vfs_find(nullptr);
        counting_ = *base_;
        counting_.zName = "torlu-test-sleep-counting";
        counting_.pNext = nullptr;
        // The lambda captures nothing so it converts to the C function pointer; this is why base_
        // and sleeps_ are static and only one instance may exist at a time.
        counting_.xSleep = [](sqlite3_vfs*, int microseconds) {
            ++sleeps_;
            return base_->xSleep(base_, microseconds);
        };
        sleeps_ = 0;
        sqlite3_vfs_register(&counting_, 1);
    }
    SleepCountingFiles(const SleepCountingFiles&) = delete;
    SleepCountingFiles& operator=(const SleepCountingFiles&) = delete;
    // Makes the original layer the default again, so later tests open connections through it
    // rather than through a VFS whose storage is going away.
    ~SleepCountingFiles() {
        sqlite3_vfs_unregister(&counting_);
        sqlite3_vfs_register(base_, 1);
    }
    int sleeps() const { return sleeps_; }

  private:
    static inline sqlite3_vfs* base_ = nullptr;
    static inline int sleeps_ = 0;
    sqlite3_vfs counting_{};
};

// Another program (SQLite's own shell) holding a read transaction open on the database until
// it is let go.
class OtherProcessReading {
  public:
    // The child reads its commands from the pipe as standard input and discards its output. It
    // exits with 127 if sqlite3 cannot be started. If pipe fails, both handles stay -1 and the
    // destructor does nothing; the test's wait for the ready file then fails.
    OtherProcessReading(const std::filesystem::path& db, const std::filesystem::path& ready) {
        int commands[2];
        if (pipe(commands) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(commands[0], STDIN_FILENO);
            close(commands[0]);
            if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
            }
            close(commands[1]);
            execlp("sqlite3", "sqlite3", db.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(commands[0]);
        input_ = commands[1];
        // BEGIN is deferred, so the read transaction is taken by the SELECT. .once sends only the
        // next result to the ready file, so "reading" appears there only once the transaction is
        // held.
        const std::string script = "BEGIN;\nSELECT COUNT(*) FROM raw_events;\n.once " +
                                   ready.string() + "\nSELECT 'reading';\n";
        (void)!write(input_, script.data(), script.size());
    }
    OtherProcessReading(const OtherProcessReading&) = delete;
    OtherProcessReading& operator=(const OtherProcessReading&) = delete;
    // Closing the input ends the shell's transaction. waitpid then reaps the shell, so its read
    // lock is gone before the next test opens the file.
    ~OtherProcessReading() {
        if (input_ >= 0) {
            close(input_);  // end of input: the shell ends its transaction and exits
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Polls every 10 ms for up to 3000 attempts, about 30 seconds in all.
bool wait_for_text(const std::filesystem::path& file, const std::string& text) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (file_bytes(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(WipeTest, EmptiesTheHistoryAndKeepsSettingsAndCounters) {
    fill();
    ASSERT_TRUE(wipe_local_history(ctx.context));
    expect_wiped();
}

TEST_F(WipeTest, ClearLocalVaultIsTheSameWipe) {
    fill();
    ASSERT_TRUE(clear_local_vault(ctx.context));
    expect_wiped();
}

// The collector's open connection keeps the -wal file in place. The wal must exist and have size
// 0, showing the wipe truncated it, and neither secret title may appear in the database or the log
// bytes.
TEST_F(WipeTest, DeletedHistoryIsReadableNeitherInTheFileNorInTheLog) {
    // The collector keeps its own connection open, so closing ours does not end the log.
    auto collector = ctx.database.open();
    ASSERT_TRUE(collector);
    fill();
    ASSERT_TRUE(wipe_local_history(ctx.context));
    const auto db = ctx.database.database_path();
    const std::filesystem::path wal = db.string() + "-wal";
    ASSERT_TRUE(std::filesystem::exists(wal));
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    const std::string bytes = file_bytes(db) + file_bytes(wal);
    EXPECT_EQ(bytes.find("secret-window-title"), std::string::npos);
    EXPECT_EQ(bytes.find("secret-thread-title"), std::string::npos);
}

TEST_F(WipeTest, AReaderInAnotherProcessDoesNotHoldTheWipeUp) {
    fill();
    const auto ready = ctx.dir / "reader-ready";
    OtherProcessReading reader(ctx.database.database_path(), ready);
    ASSERT_TRUE(wait_for_text(ready, "reading"));
    // Installed only after the reader is ready, so the count covers the wipe's waits and not the
    // fixture's setup.
    SleepCountingFiles files;
    ASSERT_TRUE(wipe_local_history(ctx.context));
    // The log could not be truncated under the reader; the wipe gave that up at once instead of
    // waiting for the reader through its busy timeout.
    EXPECT_EQ(files.sleeps(), 0);
    expect_wiped();
}

// The trigger aborts the delete from raw_events. thread_edges and work_threads are already empty
// afterwards and stay empty, while raw_events and last_synced_ts_utc keep their values. This shows
// the order edges, threads, events, sync state, and that earlier steps are not rolled back.
TEST_F(WipeTest, FailingStatementStopsTheWipeAndKeepsEarlierDeletions) {
    fill();
    execute(
        "CREATE TRIGGER keep_events BEFORE DELETE ON raw_events "
        "BEGIN SELECT RAISE(ABORT, 'events are kept'); END");
    EXPECT_EQ(wipe_local_history(ctx.context).error(), "events are kept");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM thread_edges"), 0);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM work_threads"), 0);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM raw_events"), 1);
    EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'last_synced_ts_utc'"),
              "1699999999");
}

TEST_F(WipeTest, UnopenableDatabaseIsReported) {
    break_database();
    EXPECT_EQ(wipe_local_history(ctx.context).error(),
              "unable to open database file: " + ctx.database.database_path().string());
}

class ExportTest : public testing::WorkMemoryFixture {
  protected:
    // The folder must exist beforehand; the last export test removes it to make the write fail.
    ExportTest() { std::filesystem::create_directories(data_dir()); }
    std::filesystem::path data_dir() const { return ctx.dir / "appdata" / "OrvaneTorlu"; }
    // The time in the name matches exported_at_utc in the written JSON.
    std::filesystem::path export_path() const {
        return data_dir() / "torlu-export-1700000000.json";
    }
};

// The closed thread, the thread snoozed until after now, and the thread with priority -0.5 are all
// left out; only t1 is written. Keys are sorted and indented by two spaces, and the file must be
// readable by its owner alone (mode 0600).
TEST_F(ExportTest, WritesTheOpenThreadsAsPrettySortedJson) {
    insert(ThreadRow{.id = "t1",
                     .title = "Plan",
                     .priority = 70.0,
                     .category = "engineering",
                     .root_goal = "Ship",
                     .location_uris = R"(["https://a.example/x"])",
                     .stakes = 10.0,
                     .effort = 2.5});
    insert(ThreadRow{.id = "closed", .status = "closed"});
    insert(ThreadRow{.id = "snoozed", .snoozed_until = now() + 1});
    insert(ThreadRow{.id = "negative", .priority = -0.5});
    auto path = export_encrypted_ledger(ctx.context);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, export_path().string());
    const std::string expected = R"({
  "encryption": "local-dpapi-wal-snapshot",
  "exported_at_utc": 1700000000,
  "threads": [
    {
      "category": "engineering",
      "chips": [
        {
          "kind": "tab",
          "label": "a.example"
        }
      ],
      "driftNotes": "",
      "effortScore": 2.5,
      "isHighStakes": true,
      "locationUris": [
        "https://a.example/x"
      ],
      "priority": 70.0,
      "reasonPills": [
        "3m active effort",
        "1 location"
      ],
      "rootGoal": "Ship",
      "snoozedUntil": 0,
      "stakesBadge": "High Priority",
      "stakesScore": 10.0,
      "status": "open",
      "summary": "Ship",
      "threadId": "t1",
      "title": "Plan",
      "updatedAt": 1699999000,
      "windowCount": 1
    }
  ],
  "version": "2.1.3"
})";
    EXPECT_EQ(file_bytes(export_path()), expected);
    struct stat info {};
    ASSERT_EQ(::stat(export_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The second export's file contains "late", so it replaced the first at the same name. An empty
// thread list is written as [] on one line, and only the final file is left in the folder.
TEST_F(ExportTest, NoOpenThreadsGiveAnEmptyListAndASecondExportReplacesTheFirst) {
    ASSERT_TRUE(export_encrypted_ledger(ctx.context));
    insert(ThreadRow{.id = "late"});
    ASSERT_TRUE(export_encrypted_ledger(ctx.context));
    EXPECT_NE(file_bytes(export_path()).find("\"late\""), std::string::npos);

    execute("DELETE FROM work_threads");
    ASSERT_TRUE(export_encrypted_ledger(ctx.context));
    EXPECT_EQ(file_bytes(export_path()),
              "{\n  \"encryption\": \"local-dpapi-wal-snapshot\",\n  \"exported_at_utc\": "
              "1700000000,\n  \"threads\": [],\n  \"version\": \"2.1.3\"\n}");
    // Nothing half-written is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"torlu-export-1700000000.json"});
}

// Priorities run from 0 to 249 and the export follows query order, highest priority first. The 200
// threads exported therefore go from t249 down to t50 (249 − 199 = 50).
TEST_F(ExportTest, ExportsAtMostTwoHundredThreadsInQueryOrder) {
    execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 249) "
        "INSERT INTO work_threads (thread_id, title, priority, updated_at) "
        "SELECT 't' || i, 'title', i, 1699999000 FROM n");
    ASSERT_TRUE(export_encrypted_ledger(ctx.context));
    const Json ledger = Json::parse(file_bytes(export_path()));
    ASSERT_EQ(ledger["threads"].size(), 200u);
    EXPECT_EQ(ledger["threads"][0]["threadId"], "t249");
    EXPECT_EQ(ledger["threads"][199]["threadId"], "t50");
}

// A broken database still yields a ledger with an empty thread list. Removing the folder makes the
// write fail with the OS error text, and the export does not create the folder again.
TEST_F(ExportTest, DatabaseFailureStillExportsAndAMissingFolderFailsTheWrite) {
    break_database();
    auto path = export_encrypted_ledger(ctx.context);
    ASSERT_TRUE(path) << path.error();
    EXPECT_NE(file_bytes(export_path()).find("\"threads\": []"), std::string::npos);

    std::filesystem::remove_all(data_dir());
    EXPECT_EQ(export_encrypted_ledger(ctx.context).error(),
              "No such file or directory (os error 2)");
    EXPECT_FALSE(std::filesystem::exists(data_dir()));
}

}  // namespace
}  // namespace torlu::store
