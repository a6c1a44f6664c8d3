/*
 * Checks the three thread status commands against work_threads. Snoozing reopens the thread and
 * stores a clamped end time, and closing or reopening clears any snooze. An unknown id is no
 * error, and a database failure comes back as one sentence naming the database path and the
 * store's own message. status_of and snoozed_until_of read the columns back with plain SQL, so
 * each command's effect is checked in the table and not only in its return value.
 */
#include <limits>

#include "store/status/thread_status.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::ThreadRow;

class ThreadStatusTest : public testing::WorkMemoryFixture {
  protected:
    std::string status_of(const std::string& id) {
        return query_text("SELECT status FROM work_threads WHERE thread_id = '" + id + "'");
    }
    std::int64_t snoozed_until_of(const std::string& id) {
        return query_int("SELECT snoozed_until FROM work_threads WHERE thread_id = '" + id + "'");
    }
};

TEST_F(ThreadStatusTest, SnoozeStoresAndReturnsTheEndOfTheSnooze) {
    struct Case {
        std::int64_t hours;
        std::int64_t expected;
    };
    // The end is now plus hours × 3600 with anything under one hour raised to one: 4 gives
    // 1'700'000'000 + 14'400 = 1'700'014'400, while 0, -5 and the smallest int64 all give
    // 1'700'003'600.
    const Case cases[] = {
        {4, 1'700'014'400},
        {2, 1'700'007'200},
        {1, 1'700'003'600},
        {0, 1'700'003'600},
        {-5, 1'700'003'600},
        {std::numeric_limits<std::int64_t>::min(), 1'700'003'600},
        // Past the largest second the time stays there instead of wrapping into the past.
        {std::numeric_limits<std::int64_t>::max() / 3600, std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
    };
    // Starting from closed shows that snoozing also sets the status back to open.
    insert(ThreadRow{.id = "t1", .status = "closed"});
    for (const Case& c : cases) {
        auto until = snooze_thread(ctx.context, "t1", c.hours);
        ASSERT_TRUE(until) << until.error();
        EXPECT_EQ(*until, c.expected) << c.hours;
        EXPECT_EQ(snoozed_until_of("t1"), c.expected) << c.hours;
        EXPECT_EQ(status_of("t1"), "open");
    }
}

TEST_F(ThreadStatusTest, CloseAndReopenEndASnooze) {
    // A snooze still two hours away, which closing must reset to 0.
    insert(ThreadRow{.id = "t1", .snoozed_until = now() + 7200});
    ASSERT_TRUE(mark_thread_closed(ctx.context, "t1"));
    EXPECT_EQ(status_of("t1"), "closed");
    EXPECT_EQ(snoozed_until_of("t1"), 0);

    // A fresh snooze followed by reopen is cleared the same way.
    ASSERT_TRUE(snooze_thread(ctx.context, "t1", 3));
    ASSERT_TRUE(reopen_thread(ctx.context, "t1"));
    EXPECT_EQ(status_of("t1"), "open");
    EXPECT_EQ(snoozed_until_of("t1"), 0);
}

TEST_F(ThreadStatusTest, UnknownThreadIsNoErrorAndChangesNothing) {
    insert(ThreadRow{.id = "t1", .snoozed_until = 5});
    auto until = snooze_thread(ctx.context, "nope", 4);
    ASSERT_TRUE(until);
    // The computed end comes back even though no row matched and none changed.
    EXPECT_EQ(*until, 1'700'014'400);
    EXPECT_TRUE(mark_thread_closed(ctx.context, "nope"));
    EXPECT_TRUE(reopen_thread(ctx.context, "nope"));
    EXPECT_EQ(status_of("t1"), "open");
    EXPECT_EQ(snoozed_until_of("t1"), 5);
}

TEST_F(ThreadStatusTest, UnopenableDatabaseIsReported) {
    break_database();
    // The same text comes back from every command, so the caller cannot tell which one failed from
    // the message alone.
    const std::string expected = "the database " + ctx.database.database_path().string() +
                                 " refused the change: unable to open database file; "
                                 "everything is left as it was";
    EXPECT_EQ(snooze_thread(ctx.context, "t1", 1).error(), expected);
    EXPECT_EQ(mark_thread_closed(ctx.context, "t1").error(), expected);
    EXPECT_EQ(reopen_thread(ctx.context, "t1").error(), expected);
}

TEST_F(ThreadStatusTest, FailedUpdateReportsTheStoresText) {
    insert(ThreadRow{.id = "t1"});
    // The trigger makes every update abort with its own message, which must appear in the error;
    // the unchanged status afterwards shows nothing was written.
    execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON work_threads "
        "BEGIN SELECT RAISE(ABORT, 'thread rows are read-only'); END");
    const std::string expected = "the database " + ctx.database.database_path().string() +
                                 " refused the change: thread rows are read-only; everything is "
                                 "left as it was";
    EXPECT_EQ(reopen_thread(ctx.context, "t1").error(), expected);
    EXPECT_EQ(snooze_thread(ctx.context, "t1", 1).error(), expected);
    EXPECT_EQ(status_of("t1"), "open");
}

}  // namespace
}  // namespace torlu::store
