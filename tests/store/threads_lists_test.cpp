/*
 * Tests the thread list queries list_work_threads, get_open_loops and query_open_threads against
 * rows seeded into a fresh database through WorkMemoryFixture. Each test inserts work_threads rows
 * with insert or alters them with raw SQL, then compares the returned thread ids, sizes or fields.
 * Together the cases pin the per-filter limits and priority floors, the open and snooze rules, the
 * ordering, the exclusion of the application's own windows, the skipping of unreadable or NULL
 * rows, the empty result when the database cannot be opened, and the error texts of
 * read_work_thread_row.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/threads/open_threads.h"
#include "store/threads/thread_commands.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::ThreadRow;
using testing::WorkMemoryFixture;

// Adds only bulk seeding to the shared fixture; each test gets its own context and database, so no
// rows leak between tests.
class ThreadListsTest : public WorkMemoryFixture {
  protected:
    // n open threads t00.. with distinct priorities, highest first by index.
    void insert_many(int n, double top_priority) {
        for (int i = 0; i < n; ++i) {
            // Indices below ten get a zero pad so ids sort in index order, t09 before t10; with n
            // = 50 and a top of 100, t00 gets priority 100 and t49 gets 51.
            const std::string id = (i < 10 ? "t0" : "t") + std::to_string(i);
            insert({.id = id, .priority = top_priority - i});
        }
    }
};

// Each case checks both the row limit a filter applies and, through the last row, the priority
// floor reached, since rows come back highest priority first.
TEST_F(ThreadListsTest, FiltersChooseLimitAndMinimumPriority) {
    insert_many(50, 100.0);  // priorities 100 .. 51
    struct Case {
        std::optional<std::string> filter;
        std::size_t count;
        double lowest;
    };
    // The default and "all" both stop at 40 rows, so the last is 100 - 39 = 61; "recent" stops at
    // 20 (81) and "high_stakes" at 30 (71); filter matching is exact, so "Recent", " recent" and
    // "bogus" all get the default.
    const Case cases[] = {
        {std::nullopt, 40, 61}, {"all", 40, 61},     {"recent", 20, 81}, {"high_stakes", 30, 71},
        {"Recent", 40, 61},     {" recent", 40, 61}, {"bogus", 40, 61},
    };
    for (const auto& c : cases) {
        const auto threads = list_work_threads(ctx.context, c.filter);
        // ASSERT stops the iteration before back() is called, which on an empty result would be
        // undefined.
        ASSERT_EQ(threads.size(), c.count) << c.filter.value_or("<none>");
        EXPECT_EQ(threads.back().priority, c.lowest) << c.filter.value_or("<none>");
    }
}

// The high_stakes cut is by priority, not by stakes: 65.0 is kept while 64.99 is left out even
// with stakes 90.
TEST_F(ThreadListsTest, HighStakesStopsAtPriority65) {
    insert({.id = "above", .priority = 65.0});
    insert({.id = "below", .priority = 64.99, .stakes = 90});
    EXPECT_EQ(ids(list_work_threads(ctx.context, "high_stakes")),
              (std::vector<std::string>{"above"}));
}

// Status must equal "open" exactly, so "Open" and "closed" are both dropped; the default floor is
// 0 and inclusive, so "zero" stays and "negative" goes.
TEST_F(ThreadListsTest, OnlyOpenUnsnoozedThreadsAtOrAboveTheMinimum) {
    insert({.id = "negative", .priority = -1});
    insert({.id = "zero", .priority = 0});
    insert({.id = "closed", .priority = 50, .status = "closed"});
    insert({.id = "Open", .priority = 50, .status = "Open"});
    // A snooze ending one second from now still hides the thread, while one ending exactly now
    // counts as over.
    insert({.id = "snoozed", .priority = 50, .snoozed_until = now() + 1});
    insert({.id = "snooze-ends-now", .priority = 40, .snoozed_until = now()});
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"snooze-ends-now", "zero"}));
    EXPECT_EQ(ids(get_open_loops(ctx.context, 0.0)),
              (std::vector<std::string>{"snooze-ends-now", "zero"}));
    // Passing a floor below zero lets the priority -1 row in, still last by priority.
    EXPECT_EQ(ids(get_open_loops(ctx.context, -5.0)),
              (std::vector<std::string>{"snooze-ends-now", "zero", "negative"}));
    // The floor is inclusive: priority 40 equals the floor of 40 and is kept.
    EXPECT_EQ(ids(get_open_loops(ctx.context, 40.0)),
              (std::vector<std::string>{"snooze-ends-now"}));
}

// All 35 rows are open and above the floor of 0, so only the cap of 30 trims the list.
TEST_F(ThreadListsTest, OpenLoopsStopAtThirty) {
    insert_many(35, 90.0);
    EXPECT_EQ(get_open_loops(ctx.context, 0.0).size(), 30u);
}

// Priority wins first, so "top" leads despite the oldest updated_at; the tie at 50 is broken by
// updated_at descending, 200 before 100.
TEST_F(ThreadListsTest, OrdersByPriorityThenRecency) {
    insert({.id = "old", .priority = 50, .updated_at = 100});
    insert({.id = "new", .priority = 50, .updated_at = 200});
    insert({.id = "top", .priority = 51, .updated_at = 1});
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"top", "new", "old"}));
}

// Titles naming the application itself are dropped whatever their case or form, including an
// upper-case collector log title and a short 8.3 path, while a title sharing only one word of the
// name is kept.
TEST_F(ThreadListsTest, LeavesOutTheApplicationsOwnWindows) {
    insert(ThreadRow{.id = "collector", .title = "Log - ORVANETORLU.Collector"});
    insert(ThreadRow{.id = "desktop", .title = "Orvane-Torlu-Desktop"});
    insert(ThreadRow{.id = "short-name", .title = "C:\\PROGRA~1\\Orvane~1.exe"});
    insert(ThreadRow{.id = "kept", .title = "Torlu notes"});
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"kept"}));
}

// One row shows how the view fields are derived: the title is trimmed of spaces, priority 70 earns
// the "High Priority" badge, and each location URI becomes a chip labelled by its host with kind
// "tab".
TEST_F(ThreadListsTest, BuildsEachThreadWithItsViewFields) {
    insert(
        {.id = "t", .title = " Plan ", .priority = 70, .location_uris = R"(["https://a.io/x"])"});
    const auto threads = list_work_threads(ctx.context, std::nullopt);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].title, "Plan");
    EXPECT_EQ(threads[0].stakesBadge, "High Priority");
    EXPECT_EQ(threads[0].chips, (std::vector<ThreadChip>{{"a.io", "tab"}}));
}

// Each damaged row fails to read and is dropped on its own, while the good rows still come back in
// priority order.
TEST_F(ThreadListsTest, SkipsUnreadableRowsAndKeepsTheRest) {
    insert({.id = "good-1", .priority = 90});
    insert({.id = "good-2", .priority = 10});
    // Type affinity keeps these as the wrong storage class.
    insert({.id = "text-updated", .priority = 80});
    execute("UPDATE work_threads SET updated_at = 'yesterday' WHERE thread_id = 'text-updated'");
    insert({.id = "blob-title", .priority = 70});
    execute("UPDATE work_threads SET title = x'41' WHERE thread_id = 'blob-title'");
    insert({.id = "text-effort", .priority = 60});
    execute("UPDATE work_threads SET effort_score = 'lots' WHERE thread_id = 'text-effort'");
    insert({.id = "bad-utf8", .priority = 50});
    execute(
        "UPDATE work_threads SET root_goal = CAST(x'C328' AS TEXT) WHERE thread_id = "
        "'bad-utf8'");
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"good-1", "good-2"}));
}

TEST_F(ThreadListsTest, SkipsNullColumnsOfALooserCollectorTable) {
    // A collector that created the table without NOT NULL constraints can leave NULLs behind.
    ASSERT_NO_FATAL_FAILURE(testing::execute_directly(
        ctx.database.database_path(),
        "CREATE TABLE work_threads (thread_id TEXT PRIMARY KEY, title TEXT, category TEXT, "
        "status TEXT, root_goal TEXT, drift_notes TEXT, effort_score REAL, stakes_score REAL, "
        "priority REAL, location_uris TEXT, updated_at INTEGER, snoozed_until INTEGER);"
        "INSERT INTO work_threads VALUES "
        "('ok', 'Ok', 'general', 'open', '', '', 0, 0, 50, '[]', 1, 0),"
        "('null-goal', 'N', 'general', 'open', NULL, '', 0, 0, 40, '[]', 1, 0),"
        "('null-uris', 'N', 'general', 'open', '', '', 0, 0, 30, NULL, 1, 0),"
        "('int-priority', 'I', 'general', 'open', '', '', 0, 0, 20, '[]', 1, 0);"));
    // Rows with a NULL root_goal or location_uris are skipped; the row whose priority was written
    // as an integer literal is still read.
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"ok", "int-priority"}));
}

// A directory at the database path makes every open fail, and all three list entry points return
// an empty list rather than an error.
TEST_F(ThreadListsTest, UnopenableDatabaseGivesEmptyLists) {
    std::filesystem::create_directories(ctx.dir / "a-folder");
    ctx.env.set("ORVANE_TORLU_DB", (ctx.dir / "a-folder").string());
    EXPECT_TRUE(list_work_threads(ctx.context, std::nullopt).empty());
    EXPECT_TRUE(get_open_loops(ctx.context, 0.0).empty());
    EXPECT_TRUE(query_open_threads(ctx.context, 200, 0.0).empty());
}

// Exercises read_work_thread_row directly over the same column list the store uses, so its success
// value and each error text are fixed here.
TEST_F(ThreadListsTest, ReadWorkThreadRowReadsOneRowOrReportsWhy) {
    insert({.id = "a", .title = "Alpha", .priority = 12});
    insert({.id = "b", .priority = 13});
    execute("UPDATE work_threads SET snoozed_until = 1.5 WHERE thread_id = 'b'");
    auto connection = ctx.database.open();
    ASSERT_TRUE(connection);
    const std::string sql =
        "SELECT " + std::string(kWorkThreadColumns) + " FROM work_threads WHERE thread_id = ?1";

    // A freshly prepared statement is used for every case, so no binding or step state from the
    // previous call carries over.
    auto statement = connection->prepare(sql);
    auto found = read_work_thread_row(*statement, {std::string_view("a")}, ctx.clock);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->title, "Alpha");
    EXPECT_EQ(found->priority, 12.0);

    statement = connection->prepare(sql);
    auto missing = read_work_thread_row(*statement, {std::string_view("zzz")}, ctx.clock);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Query returned no rows");

    statement = connection->prepare(sql);
    // The SQL has one parameter, ?1, and no values are passed, which gives the count error instead
    // of a query.
    auto wrong_count = read_work_thread_row(*statement, {}, ctx.clock);
    ASSERT_FALSE(wrong_count);
    EXPECT_EQ(wrong_count.error(), "Wrong number of parameters passed to query. Got 0, needed 1");

    statement = connection->prepare(sql);
    // The value 1.5 is not integral, so it stays REAL in the INTEGER snoozed_until column; that
    // column is index 11, counted from zero, in kWorkThreadColumns.
    auto bad_column = read_work_thread_row(*statement, {std::string_view("b")}, ctx.clock);
    ASSERT_FALSE(bad_column);
    EXPECT_EQ(bad_column.error(), "Invalid column type Real at index: 11, name: snoozed_until");
}

}  // namespace
}  // namespace torlu::store
