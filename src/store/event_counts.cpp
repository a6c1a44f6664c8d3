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

// The first quarter whose events the table leaves to the readers (see event_counts.h).
constexpr std::string_view kLiveQuarter = "(SELECT first_quarter FROM event_quarter_live)";

// The numeric times from the start of `first_quarter` up to, not including, the second
// `end_second` (both SQL expressions).
std::string times_from(std::string_view first_quarter, std::string_view end_second) {
    return "ts_utc >= " + std::string(first_quarter) + " * " + std::to_string(kQuarterSeconds) +
           " AND ts_utc < " + std::string(end_second);
}

const std::string kEndOfDatesText = std::to_string(kEndOfDates);

// The events matching `condition` counted per quarter, as rows of (quarter, events,
// fractional_events).
std::string count_per_quarter(std::string_view condition) {
    return "SELECT " + quarter_of("ts_utc") + " AS counted_quarter, COUNT(*), SUM(" +
           is_fractional("ts_utc") + ") FROM raw_events WHERE " + std::string(condition) +
           " GROUP BY counted_quarter";
}

// The quarter's row is raised first and made only when the raise found none: a statement that
// reads the table it inserts into (INSERT ... WHERE NOT EXISTS) would copy its rows to a
// temporary table on every event. Inside a trigger, changes() is the count of the statement
// just before it. The table has rows for counted quarters only, so the raise needs no check of
// its own; a row is made for a counted quarter only.
std::string add_one(std::string_view row) {
    const std::string ts = std::string(row) + ".ts_utc";
    return "UPDATE event_quarter_counts SET events = events + 1, fractional_events = "
           "fractional_events + " +
           is_fractional(ts) + " WHERE quarter = " + quarter_of(ts) + ";\n" +
           "INSERT INTO event_quarter_counts (quarter, events, fractional_events) SELECT " +
           quarter_of(ts) + ", 1, " + is_fractional(ts) + " WHERE changes() = 0 AND " +
           quarter_of(ts) + " < " + std::string(kLiveQuarter) + ";\n";
}

// Once an event of a later quarter comes, the quarters before it are counted from their events
// (as a rule the one quarter hour just ended) and the table takes them over. The range is empty
// for an event of a counted quarter.
std::string count_up_to(std::string_view row) {
    const std::string quarter = quarter_of(std::string(row) + ".ts_utc");
    return "INSERT INTO event_quarter_counts (quarter, events, fractional_events) " +
           count_per_quarter(
               times_from(kLiveQuarter, quarter + " * " + std::to_string(kQuarterSeconds))) +
           ";\n" + "UPDATE event_quarter_live SET first_quarter = " + quarter +
           " WHERE first_quarter < " + quarter + ";\n";
}

std::string remove_one(std::string_view row) {
    const std::string ts = std::string(row) + ".ts_utc";
    return "UPDATE event_quarter_counts SET events = events - 1, fractional_events = "
           "fractional_events - " +
           is_fractional(ts) + " WHERE quarter = " + quarter_of(ts) + ";\n";
}

// A row the collector replaces (INSERT OR REPLACE, UPDATE OR REPLACE) is deleted without any
// delete trigger unless recursive triggers are on, and the write may still end up ignored or
// failing. So the row about to be replaced is noted in `event_quarter_replaced` before the
// write, and taken off its quarter after it, unless the delete trigger ran and took the note
// away, having counted the row off itself. Every write that notes clears first, and event ids
// are unique, so the table holds one note at most; a note a write left behind (an ignored
// insert) names a row that is still there, and is only taken off when a write of that id
// follows, which notes afresh. The clearing has a WHERE clause on purpose: a bare DELETE
// empties a table by rewriting its root page, one more page in a commit.
constexpr std::string_view kClearNotes =
    "DELETE FROM event_quarter_replaced WHERE event_id IS NOT NULL;\n";

std::string note_replaced(std::string_view condition) {
    return std::string(kClearNotes) +
           "INSERT INTO event_quarter_replaced (event_id, quarter, fractional) SELECT event_id, " +
           quarter_of("ts_utc") + ", " + is_fractional("ts_utc") + " FROM raw_events WHERE " +
           std::string(condition) + ";\n";
}

std::string remove_noted() {
    return "UPDATE event_quarter_counts SET events = events - 1, fractional_events = "
           "fractional_events - (SELECT fractional FROM event_quarter_replaced WHERE event_id = "
           "NEW.event_id) WHERE quarter = (SELECT quarter FROM event_quarter_replaced WHERE "
           "event_id = NEW.event_id);\n" +
           std::string(kClearNotes);
}

// An event written with a new id in the live quarter, the collector's usual write, costs one
// look-up of its id and one of the live quarter, and writes no page of the counts: the note, its
// removal and the counting only run when there is something to do.
constexpr std::string_view kExistingId =
    "EXISTS (SELECT 1 FROM raw_events WHERE event_id = NEW.event_id)";

struct SchemaObject {
    std::string_view name;
    std::string sql;
};

std::string trigger(std::string_view name, std::string_view when, std::string_view body) {
    return "CREATE TRIGGER IF NOT EXISTS " + std::string(name) + " " + std::string(when) +
           " BEGIN\n" + std::string(body) + "END;\n";
}

// What earlier forms of the counting left, dropped where found. The last three counted every
// quarter, the live one included.
constexpr std::array<std::string_view, 9> kEarlierObjects = {
    "DROP TRIGGER IF EXISTS raw_events_counts_before_insert",
    "DROP TRIGGER IF EXISTS raw_events_counts_after_insert",
    "DROP TRIGGER IF EXISTS raw_events_counts_after_delete",
    "DROP TRIGGER IF EXISTS raw_events_counts_before_update",
    "DROP TRIGGER IF EXISTS raw_events_counts_after_update",
    "DROP TABLE IF EXISTS event_quarter_recount",
    "DROP TRIGGER IF EXISTS raw_events_quarter_count_insert",
    "DROP TRIGGER IF EXISTS raw_events_quarter_replaced_insert",
    "DROP TRIGGER IF EXISTS raw_events_quarter_count_update",
};

// The name an earlier object's drop statement names: its last word.
std::string_view earlier_name(std::string_view drop) {
    return drop.substr(drop.rfind(' ') + 1);
}

constexpr std::size_t kObjectCount = 8;

std::array<SchemaObject, kObjectCount> schema_objects() {
    constexpr std::string_view counted_insert = "raw_events_quarter_insert";
    constexpr std::string_view note_insert = "raw_events_quarter_note_insert";
    constexpr std::string_view count_delete = "raw_events_quarter_count_delete";
    constexpr std::string_view note_update = "raw_events_quarter_note_update";
    constexpr std::string_view counted_update = "raw_events_quarter_update";
    return {{
        {"event_quarter_counts",
         "CREATE TABLE IF NOT EXISTS event_quarter_counts (\n"
         "    quarter INTEGER PRIMARY KEY,\n"
         "    events INTEGER NOT NULL,\n"
         "    fractional_events INTEGER NOT NULL\n"
         ");\n"},
        {"event_quarter_live",
         "CREATE TABLE IF NOT EXISTS event_quarter_live (\n"
         "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
         "    first_quarter INTEGER NOT NULL\n"
         ");\n"},
        {"event_quarter_replaced",
         "CREATE TABLE IF NOT EXISTS event_quarter_replaced (\n"
         "    event_id TEXT,\n"
         "    quarter INTEGER NOT NULL,\n"
         "    fractional INTEGER NOT NULL\n"
         ");\n"},
        {note_insert,
         trigger(note_insert, "BEFORE INSERT ON raw_events WHEN " + std::string(kExistingId),
                 note_replaced("event_id = NEW.event_id"))},
        {counted_insert, trigger(counted_insert,
                                 "AFTER INSERT ON raw_events WHEN " + quarter_of("NEW.ts_utc") +
                                     " <> " + std::string(kLiveQuarter) +
                                     " OR EXISTS (SELECT 1 FROM event_quarter_replaced)",
                                 remove_noted() + add_one("NEW") + count_up_to("NEW"))},
        {count_delete,
         trigger(count_delete, "AFTER DELETE ON raw_events",
                 remove_one("OLD") +
                     "DELETE FROM event_quarter_replaced WHERE event_id = OLD.event_id;\n")},
        // Unconditional: a note left behind for this very row must not be taken off after it.
        {note_update, trigger(note_update, "BEFORE UPDATE OF event_id, ts_utc ON raw_events",
                              note_replaced("event_id = NEW.event_id AND rowid <> OLD.rowid"))},
        {counted_update, trigger(counted_update, "AFTER UPDATE OF event_id, ts_utc ON raw_events",
                                 remove_noted() + remove_one("OLD") + add_one("NEW"))},
    }};
}

// The live quarter starts as the newest one with events (the first quarter of 1970 without any).
std::string fill_statement() {
    return "DELETE FROM event_quarter_counts;\n"
           "DELETE FROM event_quarter_replaced;\n"
           "DELETE FROM event_quarter_live;\n"
           "INSERT INTO event_quarter_live (id, first_quarter) SELECT 1, COALESCE(CAST(MAX(ts_utc) "
           "/ " +
           std::to_string(kQuarterSeconds) + " AS INTEGER), 0) FROM raw_events WHERE " +
           times_from("0", kEndOfDatesText) + ";\n" +
           "INSERT INTO event_quarter_counts (quarter, events, fractional_events) " +
           count_per_quarter("counted_quarter < " + std::string(kLiveQuarter)) + ";\n";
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

// Whether every object is in place and nothing of an earlier form is left.
DbResult<bool> up_to_date(Connection& connection,
                          const std::array<SchemaObject, kObjectCount>& objects) {
    for (const SchemaObject& object : objects) {
        auto present = exists_in_schema(connection, object.name);
        if (!present || !*present) {
            return present;
        }
    }
    for (std::string_view drop : kEarlierObjects) {
        auto present = exists_in_schema(connection, earlier_name(drop));
        if (!present || *present) {
            return present ? DbResult<bool>(false) : present;
        }
    }
    // Without its row the triggers could not tell the live quarter from the counted ones.
    auto live = connection.prepare("SELECT 1 FROM event_quarter_live");
    if (!live) {
        return std::unexpected(live.error());
    }
    return live->step();
}

DbResult<void> create_and_fill(Connection& connection,
                               const std::array<SchemaObject, kObjectCount>& objects) {
    for (std::string_view drop : kEarlierObjects) {
        if (auto dropped = connection.execute_batch(drop); !dropped) {
            return dropped;
        }
    }
    for (const SchemaObject& object : objects) {
        if (auto created = connection.execute_batch(object.sql); !created) {
            return created;
        }
    }
    return connection.execute_batch(fill_statement());
}

// The integer in the first row of `sql`; nothing when it fails, yields no row or no integer.
std::optional<std::int64_t> first_integer(Connection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    if (!statement || !statement->step().value_or(false)) {
        return std::nullopt;
    }
    auto value = statement->column_int64(0);
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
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
    if (auto present = up_to_date(connection, objects); present && *present) {
        return {};
    }
    // The fill reads every event once. Through the connection's memory map that would leave the
    // whole file mapped into this process until another connection changes it, so the map is
    // set aside for it.
    const std::optional<std::int64_t> map_bytes = first_integer(connection, "PRAGMA mmap_size");
    (void)connection.execute_batch("PRAGMA mmap_size = 0");
    auto done = in_write_transaction(connection, [&]() -> DbResult<void> {
        auto present = up_to_date(connection, objects);
        if (!present) {
            return std::unexpected(present.error());
        }
        return *present ? DbResult<void>{} : create_and_fill(connection, objects);
    });
    if (map_bytes) {
        (void)connection.execute_batch("PRAGMA mmap_size = " + std::to_string(*map_bytes));
    }
    return done;
}

DbResult<void> drop_counting_triggers(Connection& connection) {
    for (const SchemaObject& object : schema_objects()) {
        if (object.name.starts_with("raw_events_")) {
            const std::string drop = "DROP TRIGGER IF EXISTS " + std::string(object.name);
            if (auto dropped = connection.execute_batch(drop); !dropped) {
                return dropped;
            }
        }
    }
    return {};
}

DbResult<void> delete_all_events(Connection& connection) {
    const auto objects = schema_objects();
    return in_write_transaction(connection, [&]() -> DbResult<void> {
        if (auto dropped = drop_counting_triggers(connection); !dropped) {
            return dropped;
        }
        if (auto deleted = connection.execute_batch("DELETE FROM raw_events"); !deleted) {
            return deleted;
        }
        return create_and_fill(connection, objects);
    });
}

DbResult<Statement> prepare_quarter_counts(Connection& connection) {
    return connection.prepare(
        "SELECT NULL AS quarter, NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM event_quarter_live)\n"
        "UNION ALL SELECT quarter, events, fractional_events FROM event_quarter_counts WHERE "
        "events > 0\n"
        "UNION ALL " +
        count_per_quarter(times_from(kLiveQuarter, kEndOfDatesText)));
}

std::optional<std::int64_t> counted_events(Connection& connection) {
    return first_integer(
        connection,
        "SELECT COALESCE((SELECT SUM(events) FROM event_quarter_counts), 0) + (SELECT COUNT(*) "
        "FROM raw_events WHERE " +
            times_from("live.first_quarter", kEndOfDatesText) +
            ") FROM event_quarter_live AS live");
}

}  // namespace torlu::store
