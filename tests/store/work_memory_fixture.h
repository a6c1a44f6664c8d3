/*
 * Provides WorkMemoryFixtureWith, a gtest fixture templated on its context type, whose helpers
 * write work_threads, raw_events and thread_edges rows and read single values back. Every helper
 * opens its own connection from ctx.database, so what one helper writes is seen by the next call
 * and by the code under test. Inserts go through the private run, which prepares the SQL, applies
 * a bind callback and runs it, reporting each failed step as a fatal failure of the helper.
 * ThreadRow and EventRow carry defaults so tests set only the columns they check.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "records/work_thread.h"
#include "store/database.h"
#include "store/sql_helpers.h"
#include "support/map_field.h"
#include "support/test_context.h"

namespace torlu {

inline void PrintTo(const ThreadChip& chip, std::ostream* os) {
    *os << "{\"" << chip.label << "\", \"" << chip.kind << "\"}";
}

}  // namespace torlu

// A test context with a fresh database and helpers that write rows the way the collector does,
// shared by the work-memory command tests; the tests of the cloud answers use it over a context
// with a fake cloud service.
namespace torlu::testing {

// One row of `work_threads` with harmless defaults; tests change what they look at.
struct ThreadRow {
    std::string id = "";
    std::string title = "";  // empty: the id
    double priority = 10.0;
    std::string status = "open";
    std::int64_t updated_at = 1'699'999'000;
    std::int64_t snoozed_until = 0;
    std::string category = "general";
    std::string root_goal = "";
    std::string drift_notes = "";
    std::string location_uris = "[]";
    double stakes = 0.0;
    double effort = 0.0;
};

// One raw_events row with defaults; the default source is a window focus event.
struct EventRow {
    std::string id = "";
    std::int64_t ts = 1'699'990'000;
    std::string source = "window_focus";
    std::string app = "code";
    std::string title = "";
    std::string payload = "{}";
    std::string token = "";
};

// TestContextType must offer database, dir, env and clock members as TestContext does.
template <typename TestContextType>
class WorkMemoryFixtureWith : public ::testing::Test {
  protected:
    void insert(const ThreadRow& row) {
        run("INSERT INTO work_threads (thread_id, title, category, status, root_goal, drift_notes, "
            "effort_score, stakes_score, priority, location_uris, updated_at, snoozed_until) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
            [&](store::Statement& s) {
                const std::string title = row.title.empty() ? row.id : row.title;
                // The && chain stops at the first failed bind and returns false, which run turns
                // into a fatal failure.
                return s.bind(1, std::string_view(row.id)) && s.bind(2, std::string_view(title)) &&
                       s.bind(3, std::string_view(row.category)) &&
                       s.bind(4, std::string_view(row.status)) &&
                       s.bind(5, std::string_view(row.root_goal)) &&
                       s.bind(6, std::string_view(row.drift_notes)) && s.bind(7, row.effort) &&
                       s.bind(8, row.stakes) && s.bind(9, row.priority) &&
                       s.bind(10, std::string_view(row.location_uris)) &&
                       s.bind(11, row.updated_at) && s.bind(12, row.snoozed_until);
            });
    }

    void insert(const EventRow& row) {
        run("INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, window_title, "
            "entity_token, payload_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            [&](store::Statement& s) {
                return s.bind(1, std::string_view(row.id)) && s.bind(2, row.ts) &&
                       s.bind(3, std::string_view(row.source)) &&
                       s.bind(4, std::string_view(row.app)) &&
                       s.bind(5, std::string_view(row.title)) &&
                       s.bind(6, std::string_view(row.token)) &&
                       s.bind(7, std::string_view(row.payload));
            });
    }

    // Links an event to a thread as the collector's edge (from the event to itself).
    void link(const std::string& thread_id, const std::string& event_id) {
        execute(
            "INSERT INTO thread_edges (thread_id, from_event_id, to_event_id, signal_type, "
            "weight) VALUES ('" +
            thread_id + "', '" + event_id + "', '" + event_id + "', 'focus', 1.0)");
    }

    void execute(const std::string& sql) {
        auto connection = ctx.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto done = connection->execute_batch(sql);
        ASSERT_TRUE(done) << done.error() << "\n" << sql;
    }

    // Opens a new connection each time and leaves the query itself to testing::query_int.
    std::int64_t query_int(const std::string& sql) {
        auto connection = ctx.database.open();
        return testing::query_int(*connection, sql);
    }

    std::string query_text(const std::string& sql) {
        auto connection = ctx.database.open();
        return testing::query_text(*connection, sql);
    }

    // Points the database path at a folder, so that every open fails whatever the user's rights.
    void break_database() {
        // Creating a directory at the path means any later open finds a folder there instead of a
        // file.
        const auto blocked = ctx.dir / "blocked.db";
        std::filesystem::create_directories(blocked);
        ctx.env.set("ORVANE_TORLU_DB", blocked.string());
    }

    // Keeps the order of the query result so tests can compare ordered id lists.
    static std::vector<std::string> ids(const std::vector<WorkThread>& threads) {
        return map_field(threads, &WorkThread::threadId);
    }

    std::int64_t now() const { return ctx.clock.now_unix(); }

    TestContextType ctx;

  private:
    template <typename Bind>
    void run(const char* sql, Bind bind) {
        auto connection = ctx.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto statement = connection->prepare(sql);
        ASSERT_TRUE(statement) << statement.error();
        ASSERT_TRUE(bind(*statement));
        auto ran = statement->run();
        ASSERT_TRUE(ran) << ran.error();
    }
};

using WorkMemoryFixture = WorkMemoryFixtureWith<TestContext>;

}  // namespace torlu::testing
