/*
 * Checks get_threads_by_bucket, which sorts threads into focus, weekly and history by priority
 * against the stored brief threshold (65 when unreadable), a fixed 35 line, status and snooze
 * state, then optionally filters by a search text. The bucket helper sorts the returned ids so
 * membership tests ignore order, and a separate test pins the order itself as the clock moves.
 * Further tests cover bucket name handling, the 80-row search window, the application's own
 * windows, error texts, and thread_matches_query on a bare WorkThread.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "store/threads/buckets.h"
#include "store/threads/thread_commands.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::ThreadRow;
using testing::WorkMemoryFixture;
using Ids = std::vector<std::string>;

class ThreadBucketsTest : public WorkMemoryFixture {
  protected:
    void set_threshold(const std::string& value) {
        execute("UPDATE user_settings SET brief_threshold = " + value + " WHERE id = 1");
    }

    Ids bucket(const std::string& name, std::optional<std::string> search = std::nullopt) {
        auto threads = get_threads_by_bucket(ctx.context, name, search);
        EXPECT_TRUE(threads) << threads.error();
        // Ids are sorted here, so any test that cares about order must use get_threads_by_bucket
        // directly.
        Ids out = threads ? ids(*threads) : Ids{};
        std::ranges::sort(out);
        return out;
    }

    // Threads around the edges of a threshold of 70 and of the fixed 35 line.
    void insert_edge_threads() {
        insert({.id = "p34.9", .priority = 34.9});
        insert({.id = "p35", .priority = 35.0});
        insert({.id = "p69.9", .priority = 69.9});
        insert({.id = "p70", .priority = 70.0});
        // A snooze ending one second from now is still running; one ending exactly now counts as
        // over.
        insert({.id = "snoozed-high", .priority = 90, .snoozed_until = now() + 1});
        insert({.id = "snoozed-low", .priority = 5, .snoozed_until = now() + 1});
        insert({.id = "snooze-ends-now", .priority = 20, .snoozed_until = now()});
        insert({.id = "closed-high", .priority = 90, .status = "closed"});
        insert({.id = "archived", .priority = 90, .status = "archived"});
        insert({.id = "negative", .priority = -3});
    }
};

TEST_F(ThreadBucketsTest, MembershipAroundTheThreshold) {
    set_threshold("70.0");
    insert_edge_threads();
    // Focus holds open, unsnoozed threads at or above the threshold, so 70.0 is in and 69.9 is
    // out; an unknown name such as "anything" answers like focus.
    EXPECT_EQ(bucket("focus"), (Ids{"p70"}));
    EXPECT_EQ(bucket("anything"), (Ids{"p70"}));
    // Weekly holds open unsnoozed threads from 35 up to the threshold plus every running snooze,
    // whatever its priority.
    EXPECT_EQ(bucket("weekly"), (Ids{"p35", "p69.9", "snoozed-high", "snoozed-low"}));
    // History holds closed threads and open ones below 35, negatives included; "archived" lands in
    // no bucket.
    EXPECT_EQ(bucket("history"), (Ids{"closed-high", "negative", "p34.9", "snooze-ends-now"}));
}

TEST_F(ThreadBucketsTest, ThresholdBelow35LeavesWeeklyToSnoozedThreads) {
    set_threshold("30");
    insert({.id = "p32", .priority = 32});
    insert({.id = "p29", .priority = 29});
    insert({.id = "snoozed", .priority = 50, .snoozed_until = now() + 60});
    EXPECT_EQ(bucket("focus"), (Ids{"p32"}));
    EXPECT_EQ(bucket("weekly"), (Ids{"snoozed"}));
    // History keeps the fixed 35 line, so p32 is both in focus and in history, and weekly has no
    // priority band left.
    EXPECT_EQ(bucket("history"), (Ids{"p29", "p32"}));
}

TEST_F(ThreadBucketsTest, UnreadableThresholdFallsBackTo65) {
    insert({.id = "p64", .priority = 64});
    insert({.id = "p65", .priority = 65});
    // A text value and a blob both read as unusable and give 65, as does a missing row; a fresh
    // row with 64 moves p64 into focus.
    for (const char* broken : {"'high'", "x'00'"}) {
        set_threshold(broken);
        EXPECT_EQ(bucket("focus"), (Ids{"p65"})) << broken;
        EXPECT_EQ(bucket("weekly"), (Ids{"p64"})) << broken;
    }
    execute("DELETE FROM user_settings");
    EXPECT_EQ(bucket("focus"), (Ids{"p65"}));
    execute("INSERT INTO user_settings (id, brief_threshold) VALUES (1, 64)");
    EXPECT_EQ(bucket("focus"), (Ids{"p64", "p65"}));
}

TEST_F(ThreadBucketsTest, BucketNameIsLowerCasedButNotTrimmed) {
    insert({.id = "p50", .priority = 50});
    insert({.id = "p80", .priority = 80});
    // "WEEKLY" is lowered and matches, while " weekly" and the injected text match no name and
    // fall back to focus, which holds p80 under the default 65; the final call shows the table
    // survived.
    EXPECT_EQ(bucket("WEEKLY"), (Ids{"p50"}));
    EXPECT_EQ(bucket("History"), Ids{});
    EXPECT_EQ(bucket(" weekly"), (Ids{"p80"}));
    EXPECT_EQ(bucket("weekly'; DROP TABLE work_threads; --"), (Ids{"p80"}));
    EXPECT_EQ(bucket("weekly"), (Ids{"p50"}));
}

TEST_F(ThreadBucketsTest, SearchLooksAtDisplayFieldsAndLocationsOnly) {
    insert({.id = "by-title", .title = "Été Budget", .priority = 90});
    insert({.id = "by-goal", .priority = 90, .root_goal = "Renew the LEASE"});
    insert({.id = "by-notes", .priority = 90, .drift_notes = "Drifted to Lease talks"});
    insert({.id = "by-summary",
            .priority = 90,
            .location_uris = R"(["https://www.example.org/a","C:\\docs\\notes.pdf"])"});
    insert({.id = "by-uri", .priority = 90, .location_uris = R"(["https://user@Files.io/x"])"});
    insert({.id = "by-category", .priority = 90, .category = "lease_work"});
    insert({.id = "lease-id-only", .title = "Unrelated", .priority = 90});

    // The query is trimmed and matched without case, so "  été " finds "Été Budget" and "LEASE"
    // finds the goal and the notes.
    EXPECT_EQ(bucket("focus", "  été "), (Ids{"by-title"}));
    EXPECT_EQ(bucket("focus", "LEASE"), (Ids{"by-goal", "by-notes"}));
    // The summary built from two locations reads "2 items ready — …", which makes it searchable
    // even though the stored row holds no such text.
    EXPECT_EQ(bucket("focus", "2 items ready"), (Ids{"by-summary"}));
    // Thread ids, categories and the badge text are not searched.
    EXPECT_EQ(bucket("focus", "lease-id"), Ids{});
    EXPECT_EQ(bucket("focus", "user@files.io"), (Ids{"by-uri"}));
    EXPECT_EQ(bucket("focus", "lease_work"), Ids{});
    EXPECT_EQ(bucket("focus", "high priority"), Ids{});
    // A blank query filters nothing, so all 7 threads come back as with no query.
    EXPECT_EQ(bucket("focus", " \t ").size(), 7u);
    EXPECT_EQ(bucket("focus", std::nullopt).size(), 7u);
}

TEST_F(ThreadBucketsTest, SearchSeesOnlyTheTop80OfTheBucket) {
    set_threshold("0");
    for (int i = 0; i < 85; ++i) {
        // Priorities run 100 down to 16, all above the threshold of 0; the needle at 1 is the 86th
        // thread.
        insert({.id = "t" + std::to_string(i), .priority = 100.0 - i});
    }
    insert({.id = "needle", .title = "needle", .priority = 1});
    EXPECT_EQ(bucket("focus").size(), 80u);
    // The search runs on the first 80 by order, so the needle past the cut is never found.
    EXPECT_EQ(bucket("focus", "needle"), Ids{});
}

// Each bucket's answer in its own order: priority, then time, then the later-written thread
// first among equals, wherever in the table each thread comes from (weekly and history merge
// two kinds of thread).
TEST_F(ThreadBucketsTest, OrderIsPriorityThenTimeThenNewestRowAcrossKinds) {
    set_threshold("70.0");
    insert({.id = "weekly-a", .priority = 50, .updated_at = 100});
    insert({.id = "snoozed-tie", .priority = 50, .updated_at = 100, .snoozed_until = 5'000});
    insert({.id = "weekly-b", .priority = 50, .updated_at = 100});
    insert({.id = "snoozed-top", .priority = 95, .updated_at = 1, .snoozed_until = 5'000});
    insert({.id = "weekly-older", .priority = 50, .updated_at = 99});
    insert({.id = "snoozed-low", .priority = 10, .updated_at = 300, .snoozed_until = 5'000});
    insert({.id = "closed-tie", .priority = 20, .status = "closed", .updated_at = 100});
    insert({.id = "open-tie", .priority = 20, .updated_at = 100});
    insert({.id = "closed-tie-2", .priority = 20, .status = "closed", .updated_at = 100});
    insert({.id = "closed-top", .priority = 99, .status = "closed", .updated_at = 1});
    insert({.id = "focus-a", .priority = 80, .updated_at = 7});
    insert({.id = "focus-b", .priority = 80, .updated_at = 7});

    // Unlike `bucket`, this keeps the order as returned.
    const auto in_order = [&](const std::string& name) {
        auto threads = get_threads_by_bucket(ctx.context, name, std::nullopt);
        EXPECT_TRUE(threads) << threads.error();
        return threads ? ids(*threads) : Ids{};
    };
    const struct {
        std::int64_t now;
        Ids focus, weekly, history;
    } cases[] = {
        {1'000,
         {"focus-b", "focus-a"},
         {"snoozed-top", "weekly-b", "snoozed-tie", "weekly-a", "weekly-older", "snoozed-low"},
         {"closed-top", "closed-tie-2", "open-tie", "closed-tie"}},
        // Every snooze has ended.
        {9'000,
         {"snoozed-top", "focus-b", "focus-a"},
         {"weekly-b", "snoozed-tie", "weekly-a", "weekly-older"},
         {"closed-top", "closed-tie-2", "open-tie", "closed-tie", "snoozed-low"}},
    };
    for (const auto& c : cases) {
        // Moving the clock past 5'000 ends every snooze: snoozed-top (95) moves to focus and
        // snoozed-low (10) to history.
        ctx.clock.set(c.now);
        EXPECT_EQ(in_order("focus"), c.focus) << c.now;
        EXPECT_EQ(in_order("weekly"), c.weekly) << c.now;
        EXPECT_EQ(in_order("history"), c.history) << c.now;
    }
}

TEST_F(ThreadBucketsTest, LeavesOutTheApplicationsOwnWindows) {
    insert({.id = "own", .title = "orvanetorlu.COLLECTOR.exe", .priority = 90});
    insert({.id = "closed-own", .title = "ORVANE~1.EXE", .priority = 90, .status = "closed"});
    insert({.id = "kept", .priority = 90});
    // Titles naming the application's executable, in any case or in the ~1 short form, are left
    // out of every bucket, history included.
    EXPECT_EQ(bucket("focus"), (Ids{"kept"}));
    EXPECT_EQ(bucket("history"), Ids{});
}

TEST_F(ThreadBucketsTest, ReportsAnUnopenableDatabase) {
    std::filesystem::create_directories(ctx.dir / "a-folder");
    // Pointing the database path variable at a folder makes opening fail, and the error names that
    // path.
    ctx.env.set("ORVANE_TORLU_DB", (ctx.dir / "a-folder").string());
    auto threads = get_threads_by_bucket(ctx.context, "focus", std::nullopt);
    ASSERT_FALSE(threads);
    EXPECT_EQ(threads.error(), "unable to open database file: " + (ctx.dir / "a-folder").string());
}

TEST_F(ThreadBucketsTest, ReportsAMissingTable) {
    execute("DROP TABLE work_threads");
    auto threads = get_threads_by_bucket(ctx.context, "focus", std::nullopt);
    ASSERT_FALSE(threads);
    // SQLite's own text is passed back unchanged.
    EXPECT_EQ(threads.error(), "no such table: work_threads");
}

TEST(ThreadMatchesQuery, EmptyQueryMatchesEverything) {
    // The empty query matches a default thread; the next checks show id, reason pills and chip
    // labels are not searched.
    EXPECT_TRUE(thread_matches_query("", WorkThread{}));
    WorkThread thread;
    thread.threadId = "abc";
    thread.reasonPills = {"Snoozed"};
    thread.chips = {{"host.io", "tab"}};
    EXPECT_FALSE(thread_matches_query("abc", thread));
    EXPECT_FALSE(thread_matches_query("snoozed", thread));
    EXPECT_FALSE(thread_matches_query("host.io", thread));
}

}  // namespace
}  // namespace torlu::store
