#include "store/event_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "platform/database_map.h"
#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/history/wipe_history.h"
#include "store/sql_helpers.h"
#include "store/work_memory_fixture.h"
#include "support/temp_dir.h"

namespace torlu::store {
namespace {

using testing::execute_directly;
using testing::query_int;

struct QuarterCount {
    std::int64_t events = 0;
    std::int64_t fractional = 0;
    bool operator==(const QuarterCount&) const = default;
};
using Quarters = std::map<std::int64_t, QuarterCount>;

void PrintTo(const QuarterCount& count, std::ostream* os) {
    *os << "{" << count.events << ", " << count.fractional << "}";
}

// What the table must hold, worked out here from every event on its own.
Quarters counted_by_hand(Connection& connection) {
    Quarters expected;
    auto statement = connection.prepare("SELECT ts_utc FROM raw_events");
    while (statement->step().value_or(false)) {
        const int type = statement->column_type(0);
        std::int64_t quarter = kOutOfRangeQuarter;
        if (type == SQLITE_INTEGER) {
            const auto ts = sqlite3_column_int64(statement->handle(), 0);
            if (ts >= 0 && ts < kEndOfDates) {
                quarter = ts / kQuarterSeconds;
            }
        } else if (type == SQLITE_FLOAT) {
            const double ts = sqlite3_column_double(statement->handle(), 0);
            if (ts >= 0 && ts < static_cast<double>(kEndOfDates)) {
                quarter = static_cast<std::int64_t>(std::floor(ts / kQuarterSeconds));
            }
        }
        ++expected[quarter].events;
        expected[quarter].fractional += type == SQLITE_FLOAT ? 1 : 0;
    }
    return expected;
}

// The counts as the readers get them, each quarter once; a quarter below zero or a row of NULLs
// fails the test.
Quarters read_counts(Connection& connection) {
    Quarters rows;
    auto statement = prepare_quarter_counts(connection);
    EXPECT_TRUE(statement) << statement.error();
    while (statement && statement->step().value_or(false)) {
        const QuarterCount count{statement->column_int64(1).value_or(-1),
                                 statement->column_int64(2).value_or(-1)};
        EXPECT_GE(count.events, count.fractional);
        EXPECT_GE(count.fractional, 0);
        EXPECT_TRUE(rows.emplace(statement->column_int64(0).value_or(-99), count).second);
    }
    return rows;
}

void expect_exact(Connection& connection, const std::string& after) {
    EXPECT_EQ(read_counts(connection), counted_by_hand(connection)) << after;
    EXPECT_EQ(counted_events(connection), query_int(connection, "SELECT COUNT(*) FROM raw_events"))
        << after;
    // The live quarters are the readers' to count: a row of the table there would count twice.
    EXPECT_EQ(query_int(connection,
                        "SELECT COUNT(*) FROM event_quarter_counts WHERE quarter >= (SELECT "
                        "first_quarter FROM event_quarter_live)"),
              0)
        << after;
}

// Times the collector might store: neighbouring quarters and seconds on their edges, fractions,
// times before 1970 and after the date range, and text.
std::string some_time(std::mt19937& random) {
    static const char* const kTimes[] = {"1700000000",   "1700000001",     "1700000899",
                                         "1700000900",   "1700001799",     "1700003600",
                                         "1700000450.5", "1700000899.9",   "0",
                                         "-1",           "-900.5",         "899",
                                         "253402300799", "253402300799.5", "253402300800",
                                         "9e15",         "'not a time'",   "X'01'",
                                         "'1700000002'", "1699999999.0"};
    return kTimes[std::uniform_int_distribution<std::size_t>(0, std::size(kTimes) - 1)(random)];
}

std::string some_id(std::mt19937& random) {
    return "'e" + std::to_string(std::uniform_int_distribution<int>(0, 24)(random)) + "'";
}

// One write as the collector or a clean-up could make it; conflicts that fail are part of it.
std::string some_write(std::mt19937& random) {
    const std::string columns = "INTO raw_events (event_id, ts_utc, source_hook, app_name) ";
    const std::string values = "(" + some_id(random) + ", " + some_time(random) + ", 'x', 'a')";
    switch (std::uniform_int_distribution<int>(0, 19)(random)) {
        case 0:
            return "INSERT OR IGNORE " + columns + "VALUES " + values;
        case 1:
            return "INSERT " + columns + "VALUES " + values;
        case 2:
            return "UPDATE raw_events SET ts_utc = " + some_time(random) +
                   " WHERE event_id = " + some_id(random);
        case 3:
            return "UPDATE OR REPLACE raw_events SET event_id = " + some_id(random) +
                   " WHERE event_id = " + some_id(random);
        case 4:
            return "DELETE FROM raw_events WHERE ts_utc < " + some_time(random);
        case 5:  // the same id may come twice in one statement
            return "INSERT OR REPLACE " + columns + "VALUES " + values + ", (" + some_id(random) +
                   ", " + some_time(random) + ", 'x', 'a')";
        case 6:  // existing rows written again, one statement for many
            return "INSERT OR REPLACE " + columns +
                   "SELECT event_id, ts_utc + 900, 'x', 'a' FROM "
                   "raw_events WHERE event_id > " +
                   some_id(random);
        case 7:
            return "INSERT OR IGNORE " + columns + "VALUES " + values + ", (" + some_id(random) +
                   ", " + some_time(random) + ", 'x', 'a')";
        case 8:
            return "INSERT OR FAIL " + columns + "VALUES " + values + ", (" + some_id(random) +
                   ", " + some_time(random) + ", 'x', 'a')";
        case 9:
            return "UPDATE OR IGNORE raw_events SET event_id = " + some_id(random) +
                   " WHERE event_id = " + some_id(random);
        case 10:  // a replacement that is rolled back
            return "BEGIN; INSERT OR REPLACE " + columns + "VALUES " + values + "; ROLLBACK";
        default:
            return "INSERT OR REPLACE " + columns + "VALUES " + values;
    }
}

class EventCountsTest : public testing::WorkMemoryFixture {};

TEST_F(EventCountsTest, StayExactThroughInsertsReplacementsUpdatesAndDeletes) {
    for (const bool recursive : {false, true}) {
        for (const unsigned seed : {11U, 12U, 13U, 14U}) {
            testing::TempDir own;
            ctx.env.set("ORVANE_TORLU_DB", (own / "torlu.db").string());
            Database database(ctx.env);
            auto connection = database.open();
            ASSERT_TRUE(connection);
            ASSERT_TRUE(connection->execute_batch(recursive ? "PRAGMA recursive_triggers = ON"
                                                            : "PRAGMA recursive_triggers = OFF"));
            std::mt19937 random(seed + (recursive ? 100U : 0U));
            std::int64_t most_events = 0;
            for (int step = 0; step < 500; ++step) {
                const std::string write = some_write(random);
                // A plain insert of an id that exists fails, as it would for the collector.
                if (!connection->execute_batch(write)) {
                    (void)connection->execute_batch("ROLLBACK");
                }
                expect_exact(*connection, write + (recursive ? " (recursive)" : "") + ", seed " +
                                              std::to_string(seed));
                if (HasFailure()) {
                    return;
                }
                most_events = std::max(most_events, counted_events(*connection).value_or(0));
            }
            // The writes did fill the table: most ids were there at some point.
            EXPECT_GT(most_events, 15);
        }
    }
}

TEST_F(EventCountsTest, WipeEmptiesThemAndLaterEventsCountAgain) {
    insert(testing::EventRow{.id = "a", .ts = 1'700'000'000});
    insert(testing::EventRow{.id = "b", .ts = 1'700'003'600});
    ASSERT_TRUE(wipe_local_history(ctx.context));
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM event_quarter_counts"), 0);
    insert(testing::EventRow{.id = "c", .ts = 1'700'000'000});
    auto connection = ctx.database.open();
    expect_exact(*connection, "after the wipe");
    EXPECT_EQ(counted_events(*connection), 1);
}

// The collector's usual write, a new event in the quarter it is writing in, leaves the counts as
// they are; the first event of the next quarter hands the ended one to the table, and a late
// event is counted into its own quarter there.
TEST_F(EventCountsTest, TheQuarterBeingWrittenIsCountedByItsReaders) {
    constexpr std::int64_t kStart = 1'700'000'100;
    const std::int64_t first = kStart / kQuarterSeconds;
    const auto live_quarter = [&] {
        return query_int("SELECT first_quarter FROM event_quarter_live");
    };
    const auto table = [&] {
        return query_int("SELECT COALESCE(SUM(events), 0) FROM event_quarter_counts");
    };
    insert(testing::EventRow{.id = "a", .ts = kStart});
    insert(testing::EventRow{.id = "b", .ts = kStart + 60});
    EXPECT_EQ(live_quarter(), first);
    EXPECT_EQ(table(), 0);
    insert(testing::EventRow{.id = "c", .ts = kStart + 2 * kQuarterSeconds});
    EXPECT_EQ(live_quarter(), first + 2);
    EXPECT_EQ(table(), 2);
    insert(testing::EventRow{.id = "d", .ts = kStart + 1});
    EXPECT_EQ(live_quarter(), first + 2);
    EXPECT_EQ(table(), 3);
    auto connection = ctx.database.open();
    expect_exact(*connection, "after a late event");
    EXPECT_EQ(counted_events(*connection), 4);
}

TEST_F(EventCountsTest, MissingTablesReadAsNothing) {
    for (const char* drop : {"DROP TABLE event_quarter_counts", "DELETE FROM event_quarter_live",
                             "DROP TABLE event_quarter_live"}) {
        testing::TempDir own;
        ctx.env.set("ORVANE_TORLU_DB", (own / "torlu.db").string());
        Database database(ctx.env);
        auto connection = database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(drop));
        EXPECT_EQ(counted_events(*connection), std::nullopt) << drop;
        auto counts = prepare_quarter_counts(*connection);
        const bool unusable = !counts || (counts->step().value_or(false) && counts->is_null(0));
        EXPECT_TRUE(unusable) << drop;
    }
}

constexpr const char* kEarlierCounting =
    "CREATE TABLE event_quarter_counts (quarter INTEGER PRIMARY KEY, events INTEGER NOT NULL, "
    "fractional_events INTEGER NOT NULL);"
    "CREATE TABLE event_quarter_recount (quarter INTEGER PRIMARY KEY);"
    "CREATE TRIGGER raw_events_counts_after_insert AFTER INSERT ON raw_events BEGIN "
    "UPDATE event_quarter_counts SET events = events + 1; END;"
    "CREATE TRIGGER raw_events_counts_after_delete AFTER DELETE ON raw_events BEGIN "
    "UPDATE event_quarter_counts SET events = events + 1; END;";

// A database from before the counts, or one whose triggers someone dropped, is brought up to
// date by the next start: counted from the events, then kept by the triggers.
TEST(EventCountsUpgrade, OpenFillsTheTableFromTheEventsAndKeepsItFromThen) {
    const std::string old_events =
        "CREATE TABLE raw_events (event_id TEXT PRIMARY KEY, ts_utc INTEGER NOT NULL, "
        "source_hook TEXT NOT NULL, app_name TEXT NOT NULL, window_title TEXT NOT NULL DEFAULT "
        "'', entity_token TEXT NOT NULL DEFAULT '', payload_json TEXT NOT NULL DEFAULT '{}');"
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES "
        "('a', 1700000000, 'x', 'a'), ('b', 1700000001, 'x', 'a'), ('c', 1700000900.5, 'x', "
        "'a'), ('d', -5, 'x', 'a'), ('e', 'text', 'x', 'a'), ('f', 1600000000, 'x', 'a');"
        "CREATE TABLE thread_edges (edge_id INTEGER PRIMARY KEY AUTOINCREMENT, thread_id TEXT "
        "NOT NULL, from_event_id TEXT NOT NULL, to_event_id TEXT NOT NULL, signal_type TEXT NOT "
        "NULL, weight REAL NOT NULL);"
        "CREATE INDEX idx_raw_events_ts ON raw_events(ts_utc);"
        "CREATE INDEX idx_thread_edges_thread ON thread_edges(thread_id);";
    struct Case {
        const char* name;
        std::string before_first_open;
        std::string between_opens;
    };
    const Case cases[] = {
        {"database from before the counts", old_events, ""},
        {"a trigger dropped and the counts gone stale", old_events,
         "DROP TRIGGER raw_events_quarter_count_delete; DELETE FROM raw_events WHERE event_id = "
         "'a'; UPDATE event_quarter_counts SET events = 7;"},
        {"counts table dropped", old_events, "DROP TABLE event_quarter_counts;"},
        {"live quarter forgotten", old_events, "DELETE FROM event_quarter_live;"},
        // The form before the live quarter: its insert trigger would count that quarter again.
        {"counting of every quarter", old_events,
         "DROP TRIGGER raw_events_quarter_insert; CREATE TRIGGER "
         "raw_events_quarter_count_insert AFTER INSERT ON raw_events BEGIN UPDATE "
         "event_quarter_counts SET events = events + 1; END;"},
        // An earlier form of the counting: its triggers would count every event twice over.
        {"earlier counting triggers", old_events + kEarlierCounting, ""},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto file = dir / "torlu.db";
        platform::FakeEnvironment env;
        env.set("ORVANE_TORLU_DB", file.string());
        ASSERT_NO_FATAL_FAILURE(execute_directly(file, c.before_first_open)) << c.name;
        {
            Database first(env);
            ASSERT_TRUE(first.open()) << c.name;
        }
        if (!c.between_opens.empty()) {
            ASSERT_NO_FATAL_FAILURE(execute_directly(file, c.between_opens)) << c.name;
        }
        Database database(env);
        auto connection = database.open();
        ASSERT_TRUE(connection) << c.name;
        expect_exact(*connection, c.name);
        // The fill reads without the memory map; the connection has it back afterwards.
        EXPECT_EQ(query_int(*connection, "PRAGMA mmap_size"), platform::kDatabaseMapBytes)
            << c.name;
        // The covering index took the older edge index's place.
        EXPECT_EQ(testing::query_text(*connection,
                                      "SELECT group_concat(name, ' ') FROM (SELECT name FROM "
                                      "sqlite_master WHERE tbl_name = 'thread_edges' AND type = "
                                      "'index' ORDER BY name)"),
                  "idx_thread_edges_thread_events")
            << c.name;
        EXPECT_GT(counted_events(*connection).value_or(0), 3) << c.name;
        EXPECT_EQ(query_int(*connection,
                            "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE "
                            "'raw_events_counts_%' OR name IN ('event_quarter_recount', "
                            "'raw_events_quarter_count_insert')"),
                  0)
            << c.name;
        ASSERT_TRUE(connection->execute_batch(
            "INSERT OR REPLACE INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES "
            "('b', 1800000000, 'x', 'a'), ('g', 1700000002, 'x', 'a');"
            "DELETE FROM raw_events WHERE ts_utc < 1650000000;"))
            << c.name;
        expect_exact(*connection, std::string(c.name) + ", then written to");
    }
}

}  // namespace
}  // namespace torlu::store
