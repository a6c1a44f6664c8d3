/*
 * Seeds work_threads rows for thread tests through ThreadsFixture, a gtest fixture that owns a
 * TestContext and opens a new database connection in every helper call. insert writes one
 * ThreadSeed with all twelve columns bound by position, execute runs a raw SQL batch, and ids
 * reduces a query result to its thread ids in their returned order for comparison. PrintTo lets
 * gtest print ThreadChip values readably in failure messages.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/work_thread.h"
#include "store/database.h"
#include "support/test_context.h"

namespace torlu {

inline void PrintTo(const ThreadChip& chip, std::ostream* os) {
    *os << "{\"" << chip.label << "\", \"" << chip.kind << "\"}";
}

}  // namespace torlu

namespace torlu::testing {

// One row of `work_threads` with harmless defaults; tests change what they look at.
struct ThreadSeed {
    std::string id;
    double priority = 10.0;
    std::string status = "open";
    std::int64_t updated_at = 1'699'999'000;
    std::int64_t snoozed_until = 0;
    std::string title = "";  // empty: the id is used
    std::string category = "general";
    std::string root_goal = "";
    std::string drift_notes = "";
    std::string location_uris = "[]";
    double stakes = 0.0;
    double effort = 0.0;
};

class ThreadsFixture : public ::testing::Test {
  protected:
    // A failed ASSERT here returns only from this helper; the calling test keeps running unless
    // the call is wrapped in ASSERT_NO_FATAL_FAILURE.
    void insert(const ThreadSeed& seed) {
        auto connection = ctx.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto statement = connection->prepare(
            "INSERT INTO work_threads (thread_id, title, category, status, root_goal, drift_notes, "
            "effort_score, stakes_score, priority, location_uris, updated_at, snoozed_until) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        ASSERT_TRUE(statement) << statement.error();
        // An empty seed title is replaced by the id, so the stored title is never empty.
        const std::string title = seed.title.empty() ? seed.id : seed.title;
        // Bind indices follow the ?1..?12 order of the INSERT column list, which differs from the
        // field order of ThreadSeed.
        ASSERT_TRUE(statement->bind(1, std::string_view(seed.id)));
        ASSERT_TRUE(statement->bind(2, std::string_view(title)));
        ASSERT_TRUE(statement->bind(3, std::string_view(seed.category)));
        ASSERT_TRUE(statement->bind(4, std::string_view(seed.status)));
        ASSERT_TRUE(statement->bind(5, std::string_view(seed.root_goal)));
        ASSERT_TRUE(statement->bind(6, std::string_view(seed.drift_notes)));
        ASSERT_TRUE(statement->bind(7, seed.effort));
        ASSERT_TRUE(statement->bind(8, seed.stakes));
        ASSERT_TRUE(statement->bind(9, seed.priority));
        ASSERT_TRUE(statement->bind(10, std::string_view(seed.location_uris)));
        ASSERT_TRUE(statement->bind(11, seed.updated_at));
        ASSERT_TRUE(statement->bind(12, seed.snoozed_until));
        auto ran = statement->run();
        ASSERT_TRUE(ran) << ran.error();
    }

    void execute(const std::string& sql) {
        auto connection = ctx.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto done = connection->execute_batch(sql);
        ASSERT_TRUE(done) << done.error() << "\n" << sql;
    }

    // The order of the ids is the order of the query result, so tests can check sorting by
    // comparing vectors.
    static std::vector<std::string> ids(const std::vector<WorkThread>& threads) {
        std::vector<std::string> out;
        for (const auto& thread : threads) {
            out.push_back(thread.threadId);
        }
        return out;
    }

    std::int64_t now() const { return ctx.clock.now_unix(); }

    // Constructed afresh for each test, so every test starts with its own database, environment
    // and clock.
    TestContext ctx;
};

}  // namespace torlu::testing
