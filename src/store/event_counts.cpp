#include "store/event_counts.h"

#include <array>
#include <string>
#include <string_view>

namespace torlu::store {
namespace {

// Every statement below is plain SQL any SQLite 3 reads (no upsert, no newer functions), since
// the collector's own library runs these triggers inside its writes.
//
// No statement in a trigger relies on a conflict clause of its own: the clause of the statement
// that fires the trigger (the collector's INSERT OR REPLACE, an INSERT OR IGNORE) overrides it.

// The quarter a time is counted under (see event_counts.h). Text and blobs sort after every
// number, so the range alone leaves them out.
std::string quarter_of(std::string_view value) {
    const std::string v(value);
    return "(CASE WHEN " + v + " >= 0 AND " + v + " < " + std::to_string(kEndOfDates) +
           " THEN CAST(" + v + " / " + std::to_string(kQuarterSeconds) + " AS INTEGER) ELSE " +
           std::to_string(kOutOfRangeQuarter) + " END)";
}

std::string is_fractional(std::string_view value) {
    return "(typeof(" + std::string(value) + ") = 'real')";
}

// The events and fractional events of every time range, through the time index.
std::string count_in_range(std::string_view range, bool fractional_only) {
    return "(SELECT COUNT(*) FROM raw_events WHERE " + std::string(range) +
           (fractional_only ? " AND typeof(ts_utc) = 'real'" : "") + ")";
}

std::string quarter_range() {
    const std::string start = "event_quarter_counts.quarter * " + std::to_string(kQuarterSeconds);
    return "ts_utc >= " + start + " AND ts_utc < " + start + " + " +
           std::to_string(kQuarterSeconds);
}

std::string add_one(std::string_view row) {
    const std::string quarter = quarter_of(std::string(row) + ".ts_utc");
    return "INSERT INTO event_quarter_counts (quarter, events, fractional_events) SELECT " +
           quarter +
           ", 0, 0 WHERE NOT EXISTS (SELECT 1 FROM event_quarter_counts WHERE quarter = " +
           quarter + ");\n" +
           "UPDATE event_quarter_counts SET events = events + 1, fractional_events = "
           "fractional_events + " +
           is_fractional(std::string(row) + ".ts_utc") + " WHERE quarter = " + quarter + ";\n";
}

std::string remove_one(std::string_view row) {
    return "UPDATE event_quarter_counts SET events = events - 1, fractional_events = "
           "fractional_events - " +
           is_fractional(std::string(row) + ".ts_utc") +
           " WHERE quarter = " + quarter_of(std::string(row) + ".ts_utc") + ";\n";
}

// A row the collector replaces is deleted without any delete trigger unless recursive triggers
// are on. So the quarter of a row about to be replaced is noted before the write and counted
// anew after it, which is exact whether the delete trigger ran or not (and harmless when the
// write was ignored instead).
std::string note_replaced(std::string_view condition) {
    const std::string quarter = quarter_of("replaced.ts_utc");
    return "INSERT INTO event_quarter_recount (quarter) SELECT " + quarter +
           " FROM raw_events AS replaced WHERE " + std::string(condition) +
           " AND NOT EXISTS (SELECT 1 FROM event_quarter_recount WHERE quarter = " + quarter +
           ");\n";
}

std::string recount_noted() {
    const std::string before = "ts_utc < 0";
    const std::string after = "ts_utc >= " + std::to_string(kEndOfDates);
    return "UPDATE event_quarter_counts SET events = " + count_in_range(quarter_range(), false) +
           ", fractional_events = " + count_in_range(quarter_range(), true) +
           " WHERE quarter IN (SELECT quarter FROM event_quarter_recount WHERE quarter >= 0);\n" +
           "UPDATE event_quarter_counts SET events = " + count_in_range(before, false) + " + " +
           count_in_range(after, false) + ", fractional_events = " + count_in_range(before, true) +
           " + " + count_in_range(after, true) +
           " WHERE quarter = " + std::to_string(kOutOfRangeQuarter) +
           " AND EXISTS (SELECT 1 FROM event_quarter_recount WHERE quarter = " +
           std::to_string(kOutOfRangeQuarter) + ");\n" + "DELETE FROM event_quarter_recount;\n";
}

struct SchemaObject {
    std::string_view name;
    std::string sql;
};

std::array<SchemaObject, 7> schema_objects() {
    return {{
        {"event_quarter_counts",
         "CREATE TABLE IF NOT EXISTS event_quarter_counts (\n"
         "    quarter INTEGER PRIMARY KEY,\n"
         "    events INTEGER NOT NULL,\n"
         "    fractional_events INTEGER NOT NULL\n"
         ");\n"},
        {"event_quarter_recount",
         "CREATE TABLE IF NOT EXISTS event_quarter_recount (quarter INTEGER PRIMARY KEY);\n"},
        {"raw_events_counts_before_insert",
         "CREATE TRIGGER IF NOT EXISTS raw_events_counts_before_insert BEFORE INSERT ON "
         "raw_events BEGIN\n" +
             note_replaced("replaced.event_id = NEW.event_id") + "END;\n"},
        {"raw_events_counts_after_insert",
         "CREATE TRIGGER IF NOT EXISTS raw_events_counts_after_insert AFTER INSERT ON raw_events "
         "BEGIN\n" +
             add_one("NEW") + recount_noted() + "END;\n"},
        {"raw_events_counts_after_delete",
         "CREATE TRIGGER IF NOT EXISTS raw_events_counts_after_delete AFTER DELETE ON raw_events "
         "BEGIN\n" +
             remove_one("OLD") + "END;\n"},
        {"raw_events_counts_before_update",
         "CREATE TRIGGER IF NOT EXISTS raw_events_counts_before_update BEFORE UPDATE OF event_id "
         "ON raw_events BEGIN\n" +
             note_replaced("replaced.event_id = NEW.event_id AND replaced.rowid <> OLD.rowid") +
             "END;\n"},
        {"raw_events_counts_after_update",
         "CREATE TRIGGER IF NOT EXISTS raw_events_counts_after_update AFTER UPDATE OF event_id, "
         "ts_utc ON raw_events BEGIN\n" +
             remove_one("OLD") + add_one("NEW") + recount_noted() + "END;\n"},
    }};
}

std::string fill_statement() {
    return "DELETE FROM event_quarter_counts;\n"
           "DELETE FROM event_quarter_recount;\n"
           "INSERT INTO event_quarter_counts (quarter, events, fractional_events) SELECT " +
           quarter_of("ts_utc") + " AS counted_quarter, COUNT(*), SUM(" + is_fractional("ts_utc") +
           ") FROM raw_events GROUP BY counted_quarter;\n";
}

DbResult<bool> exists_in_schema(Connection& connection, std::string_view name) {
    auto statement = connection.prepare("SELECT 1 FROM sqlite_master WHERE name = ?1");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto bound = statement->bind(1, name); !bound) {
        return std::unexpected(bound.error());
    }
    return statement->step();
}

DbResult<bool> all_present(Connection& connection, const std::array<SchemaObject, 7>& objects) {
    for (const SchemaObject& object : objects) {
        auto present = exists_in_schema(connection, object.name);
        if (!present || !*present) {
            return present;
        }
    }
    return true;
}

DbResult<void> create_and_fill(Connection& connection, const std::array<SchemaObject, 7>& objects) {
    for (const SchemaObject& object : objects) {
        if (auto created = connection.execute_batch(object.sql); !created) {
            return created;
        }
    }
    return connection.execute_batch(fill_statement());
}

// Runs `change` in one write transaction, rolled back when it fails.
template <typename Change>
DbResult<void> in_write_transaction(Connection& connection, Change change) {
    if (auto begun = connection.execute_batch("BEGIN IMMEDIATE"); !begun) {
        return begun;
    }
    if (auto done = change(); !done) {
        (void)connection.execute_batch("ROLLBACK");
        return done;
    }
    return connection.execute_batch("COMMIT");
}

}  // namespace

DbResult<void> ensure_event_counts(Connection& connection) {
    const auto objects = schema_objects();
    // Checked first without a write lock: the usual open finds everything in place.
    if (auto present = all_present(connection, objects); present && *present) {
        return {};
    }
    return in_write_transaction(connection, [&]() -> DbResult<void> {
        auto present = all_present(connection, objects);
        if (!present) {
            return std::unexpected(present.error());
        }
        return *present ? DbResult<void>{} : create_and_fill(connection, objects);
    });
}

DbResult<void> delete_all_events(Connection& connection) {
    const auto objects = schema_objects();
    return in_write_transaction(connection, [&]() -> DbResult<void> {
        for (const SchemaObject& object : objects) {
            if (object.name.starts_with("raw_events_")) {
                const std::string drop = "DROP TRIGGER IF EXISTS " + std::string(object.name);
                if (auto dropped = connection.execute_batch(drop); !dropped) {
                    return dropped;
                }
            }
        }
        if (auto deleted = connection.execute_batch("DELETE FROM raw_events"); !deleted) {
            return deleted;
        }
        return create_and_fill(connection, objects);
    });
}

std::optional<std::int64_t> counted_events(Connection& connection) {
    auto statement = connection.prepare("SELECT SUM(events) FROM event_quarter_counts");
    if (!statement) {
        return std::nullopt;
    }
    auto row = statement->step();
    if (!row || !*row) {
        return std::nullopt;
    }
    if (statement->is_null(0)) {
        return 0;
    }
    auto total = statement->column_int64(0);
    return total ? std::optional<std::int64_t>(*total) : std::nullopt;
}

}  // namespace torlu::store
