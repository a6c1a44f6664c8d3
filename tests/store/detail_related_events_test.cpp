#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/detail/related_events.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

// A value as the tests compare it: its storage class and its text (numbers as SQLite prints them).
struct Seen {
    int type;
    std::string text;
    bool operator==(const Seen&) const = default;
};
using SeenRow = std::vector<Seen>;

void PrintTo(const Seen& seen, std::ostream* os) {
    *os << seen.type << ":" << seen.text;
}

Seen seen_column(sqlite3_stmt* statement, int index) {
    const int type = sqlite3_column_type(statement, index);
    const auto* text = sqlite3_column_text(statement, index);
    return {type,
            text ? std::string(reinterpret_cast<const char*>(text),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                 : std::string()};
}

Seen seen_value(const StoredValue& value) {
    switch (value.type) {
        case SQLITE_INTEGER:
            return {value.type, std::to_string(value.integer)};
        case SQLITE_FLOAT:
        case SQLITE_NULL:
            ADD_FAILURE() << "no numbers or NULLs in these columns";
            return {value.type, ""};
        default:
            return {value.type, value.bytes};
    }
}

// SQLite's own answer: the join the thread detail asked it for.
std::vector<SeenRow> answered_by_sqlite(Connection& connection, const std::string& thread_id,
                                        std::int64_t limit) {
    auto statement = connection.prepare(
        "SELECT DISTINCT r.source_hook, r.app_name, r.window_title, r.entity_token, "
        "r.payload_json FROM raw_events r INNER JOIN thread_edges e ON r.event_id = "
        "e.to_event_id OR r.event_id = e.from_event_id WHERE e.thread_id = ?1 ORDER BY r.ts_utc "
        "DESC LIMIT ?2");
    EXPECT_TRUE(statement && statement->bind(1, std::string_view(thread_id)) &&
                statement->bind(2, limit));
    std::vector<SeenRow> rows;
    while (statement && statement->step().value_or(false)) {
        SeenRow row;
        for (int i = 0; i < 5; ++i) {
            row.push_back(seen_column(statement->handle(), i));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SeenRow> answered_here(Connection& connection, const std::string& thread_id,
                                   std::size_t limit) {
    auto events = related_events(connection, thread_id, limit);
    EXPECT_TRUE(events) << (events ? "" : events.error());
    std::vector<SeenRow> rows;
    for (const RelatedEventColumns& columns : events.value_or(std::vector<RelatedEventColumns>{})) {
        SeenRow row;
        for (const StoredValue& value : columns) {
            row.push_back(seen_value(value));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& values) {
    return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
}

class RelatedEventsTest : public testing::WorkMemoryFixture {
  protected:
    // Events whose columns repeat and whose times tie, of every kind of time; edges to them, to
    // ids no event has, from an event to itself, with ids as text and as blobs.
    void fill(std::mt19937& random) {
        const std::vector<std::string> times = {"1700000000",   "1700000000",   "1700000001",
                                                "1699999999.5", "1700000000.0", "'text time'",
                                                "X'0102'",      "-5",           "1800000000"};
        const std::vector<std::string> hooks = {"'window_focus'", "'browser_mv3'", "'filesystem'"};
        const std::vector<std::string> titles = {"'a'", "'b'", "''", "X'61'", "'a '"};
        const std::vector<std::string> payloads = {"'{}'", "'{\"url\":\"https://x.test\"}'",
                                                   "'{\"path\":\"C:\\\\a.txt\"}'"};
        std::string events;
        for (int i = 0; i < 60; ++i) {
            events += std::string(events.empty() ? "" : ", ") + "('e" + std::to_string(i) + "', " +
                      pick(random, times) + ", " + pick(random, hooks) + ", 'code', " +
                      pick(random, titles) + ", '', " + pick(random, payloads) + ")";
        }
        execute(
            "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, window_title, "
            "entity_token, payload_json) VALUES " +
            events);
        execute(
            "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES "
            "(X'6531', 1700000002, 'blob id', 'code')");
        std::uniform_int_distribution<int> id(0, 70);  // 60 and above: no such event
        auto end = [&] {
            const int n = id(random);
            return n == 70 ? std::string("X'6531'") : "'e" + std::to_string(n) + "'";
        };
        std::string edges;
        for (int i = 0; i < 120; ++i) {
            const std::string from = end();
            const std::string to = i % 9 == 0 ? from : end();
            edges += std::string(edges.empty() ? "" : ", ") + "('" +
                     (i % 3 == 0 ? "other" : "thr") + "', " + from + ", " + to + ", 'focus', 1.0)";
        }
        execute(
            "INSERT INTO thread_edges (thread_id, from_event_id, to_event_id, signal_type, "
            "weight) VALUES " +
            edges);
    }
};

TEST_F(RelatedEventsTest, AnswerAsSQLitesJoinDoesOnManyRandomThreads) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        execute("DELETE FROM thread_edges; DELETE FROM raw_events;");
        std::mt19937 random(seed);
        fill(random);
        auto connection = ctx.database.open();
        ASSERT_TRUE(connection);
        for (const char* thread : {"thr", "other", "none"}) {
            for (const std::size_t limit : {3U, 7U, 40U}) {
                EXPECT_EQ(answered_here(*connection, thread, limit),
                          answered_by_sqlite(*connection, thread, static_cast<std::int64_t>(limit)))
                    << "seed " << seed << ", thread " << thread << ", limit " << limit;
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace torlu::store
