#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_replace.h"
#include "records/json.h"
#include "store/history/export_ledger.h"
#include "store/history/wipe_history.h"
#include "store/wipe_fixture.h"

namespace torlu::store {
namespace {

TEST_F(WipeTest, EmptiesTheHistoryAndKeepsSettingsAndCounters) {
    fill();
    ASSERT_TRUE(wipe_local_history(ctx.context));
    expect_wiped();
}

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
    ExportTest() { std::filesystem::create_directories(data_dir()); }
    std::filesystem::path data_dir() const { return ctx.dir / "appdata" / "OrvaneTorlu"; }
    std::filesystem::path export_path() const {
        return data_dir() / "torlu-export-1700000000.json";
    }
};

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
#ifndef _WIN32
    // Owner-only; on Windows the file has the access list of the user's data folder instead.
    EXPECT_EQ(std::filesystem::status(export_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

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

TEST_F(ExportTest, UnreadableDatabaseFailsTheExportAndWritesNoFile) {
    insert(ThreadRow{.id = "t1"});
    ASSERT_TRUE(export_encrypted_ledger(ctx.context));
    const std::string earlier = file_bytes(export_path());

    break_database();
    EXPECT_EQ(export_encrypted_ledger(ctx.context).error(),
              "unable to open database file: " + ctx.database.database_path().string() +
                  "; no file was written: " + export_path().string());
    // The earlier backup of the same second stays whole.
    EXPECT_EQ(file_bytes(export_path()), earlier);

    // A file that is no database opens, but cannot be read.
    const auto garbage = ctx.dir / "garbage.db";
    std::ofstream(garbage) << std::string(4096, 'x');
    ctx.env.set("ORVANE_TORLU_DB", garbage.string());
    std::filesystem::remove(export_path());
    EXPECT_EQ(export_encrypted_ledger(ctx.context).error(),
              "file is not a database; no file was written: " + export_path().string());
    EXPECT_FALSE(std::filesystem::exists(export_path()));
}

TEST_F(ExportTest, FailedThreadQueryFailsTheExport) {
    execute("DROP TABLE work_threads");
    EXPECT_EQ(export_encrypted_ledger(ctx.context).error(),
              "no such table: work_threads; no file was written: " + export_path().string());
    EXPECT_FALSE(std::filesystem::exists(export_path()));
}

TEST_F(ExportTest, AMissingDataFolderIsMadeAndAFileErrorNamesThePath) {
    std::filesystem::remove_all(data_dir());
    auto made = export_encrypted_ledger(ctx.context);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, export_path().string());
    EXPECT_TRUE(std::filesystem::is_regular_file(export_path()));

    // What stands in the way of the folder or of the file: the error says which path.
    const struct {
        const char* name;
        std::function<void()> block;
        std::filesystem::path named;
    } cases[] = {
        {"a file where the data folder goes",
         [&] {
             std::filesystem::remove_all(data_dir());
             std::ofstream(data_dir()) << "not a folder";
         },
         data_dir()},
        {"a folder where the export goes",
         [&] {
             std::filesystem::remove_all(data_dir());
             std::filesystem::create_directories(export_path());
         },
         export_path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.block();
        auto refused = export_encrypted_ledger(ctx.context);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().ends_with(": " + c.named.string())) << refused.error();
        EXPECT_NE(refused.error().find("(os error "), std::string::npos) << refused.error();
    }
}

}  // namespace
}  // namespace torlu::store
