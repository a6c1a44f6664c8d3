/*
 * Checks how for_each_row walks a prepared statement: the handler sees rows in order until it
 * returns NextRow::stop or a step fails, and the walk's result carries that step's error text. The
 * table-driven cases each get a fresh in-memory connection fed by numbers_sql. FailedStepTest then
 * uses the fixture's FailingStep with rows holding kFailingStepMarker to pin how each reader
 * reacts to a failure after some rows were read. Thread lists keep the rows read so far, while the
 * brief, thread detail and timeline drop everything.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "store/brief/daily_brief.h"
#include "store/detail/thread_detail.h"
#include "store/sqlite.h"
#include "store/threads/thread_commands.h"
#include "store/timeline/list_timeline_snapshots.h"
#include "store/work_memory_fixture.h"
#include "support/failing_step.h"

namespace torlu::store {
namespace {

using testing::EventRow;
using testing::FailingStep;
using testing::kFailingStepMarker;
using testing::ThreadRow;

// Rows 1 to 5; with `fail_at`, reading that row fails (malformed JSON), as a real step would.
std::string numbers_sql(std::optional<int> fail_at) {
    // json('{') is evaluated only on the row where `i` matches, so the error surfaces at that step
    // and not at prepare time; e.g. fail_at = 4 lets rows 1 to 3 come back first.
    const std::string value =
        fail_at ? "CASE WHEN i = " + std::to_string(*fail_at) + " THEN json('{') ELSE i END" : "i";
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT " +
           value + " FROM n";
}

TEST(ForEachRowTest, HandsEachRowAndTheFailedStepBack) {
    // `seen` is the row values the handler must receive, and `fails` says whether the walk must
    // end with the step's error.
    struct Case {
        const char* name;
        std::optional<int> fail_at;
        std::optional<int> stop_at;
        std::vector<std::int64_t> seen;
        bool fails;
    };
    // The last case stops on row 3, so the walk never steps onto the failing row 4 and reports
    // success.
    const Case cases[] = {
        {"every row", std::nullopt, std::nullopt, {1, 2, 3, 4, 5}, false},
        {"stopped by the handler", std::nullopt, 2, {1, 2}, false},
        {"a failed step halfway", 4, std::nullopt, {1, 2, 3}, true},
        {"a failed first step", 1, std::nullopt, {}, true},
        {"stopped before the failing row", 4, 3, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        // Each case opens its own in-memory database, so no case sees another's statement state.
        Connection connection(raw);
        auto statement = connection.prepare(numbers_sql(c.fail_at));
        ASSERT_TRUE(statement) << statement.error();
        std::vector<std::int64_t> seen;
        auto walked = for_each_row(*statement, [&](const Statement& row) {
            // -1 stands in for an unreadable integer column, so such a row still shows up as a
            // mismatch in `seen`.
            seen.push_back(row.column_int64(0).value_or(-1));
            // The stop answer comes after the row is recorded, so the stop row itself is in `seen`
            // (stop_at = 2 gives {1, 2}).
            return c.stop_at && seen.back() == *c.stop_at ? NextRow::stop : NextRow::read;
        });
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(walked.has_value(), !c.fails);
        if (c.fails) {
            // This is SQLite's own message for json('{'), handed back unchanged.
            EXPECT_EQ(walked.error(), "malformed JSON");
        }
    }
}

// A stepping error halfway through: the thread lists keep the rows read before it, the answers
// built from the newest rows (recap, clipboard, timeline) show nothing rather than a cut list.
class FailedStepTest : public testing::WorkMemoryFixture {
  protected:
    // Two rows each, newest or most urgent first; reading the second fails.
    void threads_then_failing_one() {
        // Priority 50 over 40 and a newer updated_at both put "first" ahead, so the marked row is
        // always the second step.
        insert(ThreadRow{.id = "first", .priority = 50, .updated_at = now() - 60});
        insert(ThreadRow{.id = "second",
                         .title = "Second " + std::string(kFailingStepMarker),
                         .priority = 40,
                         .updated_at = now() - 120});
    }

    // "new" has the larger ts (by 100), so it is read before the marked "old" row.
    void clipboard_then_failing_one() {
        insert(EventRow{.id = "new", .ts = 1'699'990'100, .source = "clipboard", .title = "Notes"});
        insert(EventRow{.id = "old",
                        .ts = 1'699'990'000,
                        .source = "clipboard",
                        .title = std::string(kFailingStepMarker)});
    }
};

TEST_F(FailedStepTest, ThreadListsKeepTheRowsReadBeforeIt) {
    threads_then_failing_one();
    // Declared after the inserts, so only the calls below run while it is in scope.
    FailingStep failing;
    EXPECT_EQ(ids(list_work_threads(ctx.context, std::nullopt)),
              (std::vector<std::string>{"first"}));
}

TEST_F(FailedStepTest, BriefShowsNoRecapAndNoClipboard) {
    threads_then_failing_one();
    clipboard_then_failing_one();
    FailingStep failing;
    // The recap and the clipboard list come back empty rather than holding the one row read before
    // the failure.
    const DailyBrief brief = get_daily_brief(ctx.context, "2023-11-14");
    EXPECT_TRUE(brief.recapItems.empty());
    EXPECT_TRUE(brief.abandonedClipboard.empty());
}

TEST_F(FailedStepTest, ThreadDetailShowsNoClipboardSnippet) {
    insert(ThreadRow{.id = "t"});
    clipboard_then_failing_one();
    FailingStep failing;
    auto detail = get_thread_detail(ctx.context, "t");
    ASSERT_TRUE(detail) << detail.error();
    // The call itself still succeeds; only the snippet falls back to the no-transfers text.
    EXPECT_EQ(detail->lastClipboardSnippet, "No recent clipboard transfers for this workspace.");
}

TEST_F(FailedStepTest, TimelineShowsNoSnapshots) {
    insert(EventRow{.id = "new", .ts = 1'699'990'100, .title = "Editor"});
    insert(EventRow{.id = "old", .ts = 1'699'990'000, .title = std::string(kFailingStepMarker)});
    FailingStep failing;
    auto snapshots = list_timeline_snapshots(ctx.context, "2023-11-14");
    ASSERT_TRUE(snapshots) << snapshots.error();
    // Success with an empty list, not the one snapshot read before the failing row.
    EXPECT_TRUE(snapshots->empty());
}

}  // namespace
}  // namespace torlu::store
