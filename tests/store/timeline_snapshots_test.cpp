/*
 * Tests list_timeline_snapshots, which splits the newest raw_events into at most eight runs of
 * consecutive events and describes each run as a snapshot with windows, tabs, files, locations,
 * position, time labels and the top open thread. Events are seeded either in bulk, one minute
 * apart, through a recursive SQL insert, or one at a time, one second apart, through event; both
 * start at kStart. PinnedTimeZone fixes the local zone where time labels are checked. The cases
 * fix how events split into runs, how positions and labels are derived, which event fields feed
 * each list, the caps on those lists, and that the application's own windows never count.
 */
#include <string>
#include <vector>

#include "store/brief_time_zone.h"
#include "store/timeline/list_timeline_snapshots.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::EventRow;
using testing::PinnedTimeZone;
using testing::ThreadRow;

// 2023-11-14 08:00:00 UTC.
constexpr std::int64_t kStart = 1'699'948'800;

class TimelineTest : public testing::WorkMemoryFixture {
  protected:
    // A failed query is recorded as a test failure, but an empty vector is still returned so the
    // calling test can go on and report more.
    std::vector<TimelineSnapshot> snapshots() {
        auto result = list_timeline_snapshots(ctx.context, "2023-11-14");
        EXPECT_TRUE(result) << result.error();
        return result ? std::move(*result) : std::vector<TimelineSnapshot>{};
    }

    // `count` window events one minute apart from kStart, titled by their number.
    void window_events(int count) {
        // The recursive CTE yields i = 0..count-1, so event i gets id e<i>, timestamp kStart + 60
        // i and title w<i> in a single batch.
        execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                std::to_string(count) +
                ") INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, window_title) "
                "SELECT 'e' || i, " +
                std::to_string(kStart) + " + 60 * i, 'window_focus', 'code', 'w' || i FROM n");
    }

    // Shared by id and timestamp, so consecutive event calls get ids x0, x1, … and strictly
    // increasing timestamps one second apart.
    int next_ = 0;
    void event(EventRow row) {
        row.id = "x" + std::to_string(next_);
        row.ts = kStart + next_++;
        insert(row);
    }
};

TEST_F(TimelineTest, SixHundredEventsMakeEightEvenSnapshots) {
    // In POSIX TZ notation "TST-2" is two hours ahead of UTC.
    PinnedTimeZone zone("TST-2");
    window_events(650);  // the 50 oldest fall outside the 600 newest
    insert(ThreadRow{.id = "second", .priority = 40});
    insert(ThreadRow{.id = "first", .priority = 50});
    const auto result = snapshots();
    // The 600 newest events split into eight runs of 600 / 8 = 75.
    ASSERT_EQ(result.size(), 8u);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const TimelineSnapshot& s = result[i];
        EXPECT_EQ(s.snapshotNumber, i + 1);
        // Positions are evenly spaced 12 apart from 8: 8, 20, …, 92.
        EXPECT_EQ(s.posPct, 8.0 + 12.0 * static_cast<double>(i));
        EXPECT_EQ(s.blockWidthPct, 9.5);
        // "first" has priority 50 against 40, so the highest-priority open thread is attached to
        // every snapshot.
        EXPECT_EQ(s.threadId, "first");
        // With no other cause, checkpoints fall on the even indices.
        EXPECT_EQ(s.isCheckpoint, i % 2 == 0);
        EXPECT_EQ(s.deltas,
                  (std::vector<std::string>{"Focused primarily in VS Code",
                                            "Recorded 75 context updates in this window"}));
        EXPECT_EQ(s.windows.size(), 4u);
        EXPECT_TRUE(s.chromeTabs.empty());
        EXPECT_TRUE(s.modifiedFiles.empty());
        EXPECT_TRUE(s.uris.empty());
    }
    EXPECT_EQ(result[0].snapshotId, "snap_001");
    EXPECT_EQ(result[7].snapshotId, "snap_008");
    // Event 50 is the oldest shown (10:50 local); each run spans 75 minutes.
    EXPECT_EQ(result[0].prevTimeLabel, "10:50");
    EXPECT_EQ(result[0].windows[0], "VS Code — w50");
    EXPECT_EQ(result[0].threadTitle, "VS Code — w50");
    // Run 0 covers events 50 to 124, and a snapshot's timestamp is that of its newest event.
    EXPECT_EQ(result[0].tsUtc, kStart + 60 * 124);
    // 10:50 plus the 74 minutes from event 50 to event 124 gives 12:04, which also becomes the
    // next run's previous label.
    EXPECT_EQ(result[0].timeLabel, "12:04");
    EXPECT_EQ(result[1].prevTimeLabel, "12:04");
    EXPECT_EQ(result[7].tsUtc, kStart + 60 * 649);
}

TEST_F(TimelineTest, EveryEventFallsInARunAndLongerRunsComeFirst) {
    struct Case {
        int events;
        std::vector<int> sizes;
    };
    // n events give n / 8 per run, and the first n % 8 runs get one more: 20 is 2 remainder 4, so
    // four 3s then four 2s; 9 is one 2 and seven 1s; 5 events make only five runs.
    const Case cases[] = {
        {20, {3, 3, 3, 3, 2, 2, 2, 2}}, {15, {2, 2, 2, 2, 2, 2, 2, 1}},
        {9, {2, 1, 1, 1, 1, 1, 1, 1}},  {8, {1, 1, 1, 1, 1, 1, 1, 1}},
        {5, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        execute("DELETE FROM raw_events");
        window_events(c.events);
        const auto result = snapshots();
        ASSERT_EQ(result.size(), c.sizes.size()) << c.events;
        int covered = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            covered += c.sizes[i];
            EXPECT_EQ(result[i].deltas[1],
                      "Recorded " + std::to_string(c.sizes[i]) + " context updates in this window")
                << c.events << " run " << i;
            // covered counts the events up to this run, so the run ends at event covered - 1; for
            // 20 events the first run ends at kStart + 120.
            EXPECT_EQ(result[i].tsUtc, kStart + 60 * (covered - 1));
        }
        // The newest event closes the last snapshot.
        EXPECT_EQ(result.back().tsUtc, kStart + 60 * (c.events - 1)) << c.events;
    }
}

// One event makes one run placed at 50, and its time and previous labels are the same.
TEST_F(TimelineTest, SingleEventSitsInTheMiddle) {
    PinnedTimeZone zone("UTC");
    event(EventRow{.app = "pwsh", .title = "build"});
    const auto result = snapshots();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].posPct, 50.0);
    EXPECT_EQ(result[0].timeLabel, "08:00");
    EXPECT_EQ(result[0].prevTimeLabel, "08:00");
    EXPECT_TRUE(result[0].isCheckpoint);
    // No thread is seeded, so threadId is empty.
    EXPECT_EQ(result[0].threadId, "");
    EXPECT_EQ(result[0].deltas,
              (std::vector<std::string>{"Focused primarily in PowerShell",
                                        "Recorded 1 context updates in this window"}));
}

// Compares the exact sorted list of idx_ indexes, so adding, renaming or removing any such index
// fails this test.
TEST_F(TimelineTest, NewestEventsThreadsByPriorityAndThreadEdgesAreIndexed) {
    EXPECT_EQ(query_text("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                         "WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name)"),
              "idx_raw_events_ts idx_thread_edges_thread_events idx_work_threads_closed "
              "idx_work_threads_open_counts "
              "idx_work_threads_priority idx_work_threads_snoozed idx_work_threads_snoozed_open "
              "idx_work_threads_updated");
}

TEST_F(TimelineTest, NoEventsGiveNoSnapshots) {
    EXPECT_TRUE(snapshots().empty());
}

// The first eight events form runs 0 to 3 of two each, and the eight trailing events fill runs 4
// to 7.
TEST_F(TimelineTest, RunsDescribeTheirWindowsTabsAndFiles) {
    // Sixteen events: eight runs of two.
    // Run 0: two browser tabs only.
    event({.source = "browser_mv3",
           .app = "chrome",
           .title = "Docs",
           .payload = R"({"url": "https://d.example/", "domain": "d.example"})"});
    // A tab with an empty title adds no tab or window entry, but its URL still reaches uris.
    event({.source = "browser_mv3",
           .app = "chrome",
           .title = "",
           .payload = R"({"url": "https://blank.example/"})"});
    // Run 1: a redacted window and a tab without a domain: a checkpoint for its tab.
    event({.app = "code", .title = "*[REDACTED_SECRET]"});
    // A payload that is not a JSON object gives no domain, which shows as empty parentheses, and
    // no URL.
    event({.source = "browser_mv3", .app = "msedge", .title = "Mail", .payload = "[1]"});
    // Run 2: files by payload key, falling back to the title.
    event({.source = "filesystem",
           .app = "explorer",
           .title = "ignored",
           .payload = R"({"file_path": "C:\\r\\a.md", "path": "D:\\other.md"})"});
    // A non-string file_path is ignored and the title gives the path; in the event above,
    // file_path wins over path.
    event({.source = "filesystem",
           .app = "explorer",
           .title = "E:\\t\\from-title.txt",
           .payload = R"({"file_path": 7})"});
    // Run 3: nothing usable.
    event({.app = "code", .title = "  "});
    event({.source = "filesystem", .app = "explorer", .title = "", .payload = "{}"});
    for (int i = 0; i < 8; ++i) {
        event({.app = "notepad", .title = "pad"});
    }
    const auto result = snapshots();
    ASSERT_EQ(result.size(), 8u);

    EXPECT_EQ(result[0].chromeTabs, (std::vector<std::string>{"Docs (d.example)"}));
    EXPECT_EQ(result[0].windows, (std::vector<std::string>{"Chrome — Docs (d.example)"}));
    EXPECT_EQ(result[0].threadTitle, "Docs (d.example)");
    EXPECT_EQ(result[0].uris,
              (std::vector<std::string>{"https://d.example/", "https://blank.example/"}));

    EXPECT_EQ(result[1].windows, (std::vector<std::string>{"VS Code — Private text"}));
    EXPECT_EQ(result[1].chromeTabs, (std::vector<std::string>{"Mail ()"}));
    EXPECT_EQ(result[1].threadTitle, "Mail ()");
    // Run 1 is a checkpoint despite its odd index because it holds a tab; run 3, with none, is
    // not.
    EXPECT_TRUE(result[1].isCheckpoint);
    EXPECT_TRUE(result[1].uris.empty());

    EXPECT_EQ(result[2].modifiedFiles, (std::vector<std::string>{"a.md", "from-title.txt"}));
    EXPECT_EQ(result[2].uris, (std::vector<std::string>{"C:\\r\\a.md", "E:\\t\\from-title.txt"}));
    // Without a usable window or tab title the run falls back to "Work Session".
    EXPECT_EQ(result[2].threadTitle, "Work Session");

    EXPECT_TRUE(result[3].windows.empty());
    EXPECT_TRUE(result[3].modifiedFiles.empty());
    EXPECT_EQ(result[3].threadTitle, "Work Session");
    EXPECT_FALSE(result[3].isCheckpoint);
    EXPECT_EQ(result[3].deltas[0], "Focused primarily in Explorer");

    EXPECT_EQ(result[4].windows, (std::vector<std::string>{"Notepad — pad"}));
    EXPECT_EQ(result[4].threadTitle, "Notepad — pad");
}

// Eighty events split into eight runs of ten.
TEST_F(TimelineTest, RunKeepsTheFirstEightLocationsAndShowsFourFiles) {
    // Eighty events: runs of ten. Run 0 holds ten files, run 1 an address without a title.
    for (int i = 0; i < 10; ++i) {
        event({.source = "filesystem",
               .app = "explorer",
               .payload = R"({"path": "C:\\f\\)" + std::to_string(i) + R"(.txt"})"});
    }
    event({.source = "browser_mv3",
           .app = "chrome",
           .title = "",
           .payload = R"({"url": "https://u.example/", "domain": "u.example"})"});
    for (int i = 0; i < 69; ++i) {
        event({.app = "code", .title = "w"});
    }
    const auto result = snapshots();
    ASSERT_EQ(result.size(), 8u);
    std::vector<std::string> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back("C:\\f\\" + std::to_string(i) + ".txt");
    }
    // uris keeps the first eight locations in event order, while modifiedFiles shows only the
    // first four file names.
    EXPECT_EQ(result[0].uris, eight);
    EXPECT_EQ(result[0].modifiedFiles,
              (std::vector<std::string>{"0.txt", "1.txt", "2.txt", "3.txt"}));
    EXPECT_EQ(result[0].deltas[1], "Recorded 10 context updates in this window");

    EXPECT_EQ(result[1].uris, std::vector<std::string>{"https://u.example/"});
    EXPECT_TRUE(result[1].chromeTabs.empty());
    // An address without a title adds a URI but no tab entry, and so no checkpoint at this odd
    // index.
    EXPECT_FALSE(result[1].isCheckpoint);
    EXPECT_EQ(result[1].windows, std::vector<std::string>{"VS Code — w"});
}

TEST_F(TimelineTest, FileEventsOfLocalPathsOfEitherFormAreReopenable) {
    // 48 events make runs of six: the six file events are the first run.
    const std::pair<std::string, std::string> files[] = {
        {R"({"file_path": "/home/me/Documents/brief.docx"})", ""},
        {R"({"path": "C:\\r\\a.md"})", ""},
        {"{}", "/home/me/from-title.txt"},
        {R"({"path": "notes/relative.md"})", ""},
        {R"({"path": "brief.docx"})", ""},
        {R"({"path": "/home/me/Documents/brief.docx"})", ""},
    };
    for (const auto& [payload, title] : files) {
        event({.source = "filesystem", .app = "nautilus", .title = title, .payload = payload});
    }
    for (int i = 0; i < 42; ++i) {
        event({.app = "code", .title = "w"});
    }
    const auto result = snapshots();
    ASSERT_EQ(result.size(), 8u);
    // Absolute POSIX paths and drive paths are kept, the title fills in for an empty payload,
    // relative paths and bare names are dropped, and the repeated absolute path is listed once.
    EXPECT_EQ(result[0].uris, (std::vector<std::string>{"/home/me/Documents/brief.docx",
                                                        "C:\\r\\a.md", "/home/me/from-title.txt"}));
}

// The four events of the application's own windows are dropped, leaving one event and so one run
// of one.
TEST_F(TimelineTest, OwnWindowsNeverCount) {
    event({.app = "OrvaneTorlu", .title = "main"});
    event({.app = "code", .title = "Torlu Tray"});
    event({.app = "explorer", .title = "C:\\PROGRA~1\\ORVANE~1\\app.exe"});
    event({.app = "code", .title = "Torlu by Orvane"});
    event({.app = "code", .title = "real work"});
    const auto result = snapshots();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].windows, (std::vector<std::string>{"VS Code — real work"}));
    EXPECT_EQ(result[0].deltas[1], "Recorded 1 context updates in this window");
}

}  // namespace
}  // namespace torlu::store
