/*
 * Builds a seeded fixture database. seed_database validates the options, refuses a path that
 * already exists, and calls fill, deleting the database files again if fill fails. fill opens the
 * database through the application's store, plans threads, event slots and edges, then writes
 * events, edges, threads, collector state and the settings time. All of these go inside one
 * BatchedTransaction that commits every 100,000 event and edge rows. After the last commit it
 * checkpoints the log and, when no path style was given, creates sample files for the threads'
 * local locations.
 */
#include "seeder.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

#include "edge_plan.h"
#include "event_plan.h"
#include "event_rows.h"
#include "ids.h"
#include "platform/fake/fake_environment.h"
#include "platform/path_text.h"
#include "random.h"
#include "records/json.h"
#include "store/database.h"
#include "thread_plan.h"
#include "time_model.h"
#include "vocabulary.h"

namespace torlu::seeder {
namespace {

namespace fs = std::filesystem;
using store::Connection;
using store::DbResult;
using store::Statement;

// The privacy counters draw from this stream of their own, so their values depend on the seed and
// the event count, not on anything the row renderers drew.
constexpr std::uint64_t kCountersStream = 0x636F756E74000000ULL;  // "count"
// With 250,000 events and edges together, commits fall after rows 100,000 and 200,000, and the
// last 50,000 are committed by commit().
constexpr std::size_t kRowsPerTransaction = 100'000;
// The heartbeat is stored as --now minus this many seconds.
constexpr std::int64_t kHeartbeatAge = 7;

// Only this connection writes, and a crash only costs a fixture: durability can go.
constexpr std::string_view kBulkPragmas =
    "PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY;";

// insert_row binds through these overloads, so only 64-bit integers, doubles and string views can
// be passed as column values.
DbResult<void> bind_value(Statement& statement, int index, std::int64_t value) {
    return statement.bind(index, value);
}
DbResult<void> bind_value(Statement& statement, int index, double value) {
    return statement.bind(index, value);
}
DbResult<void> bind_value(Statement& statement, int index, std::string_view value) {
    return statement.bind(index, value);
}

template <typename... Values>
DbResult<void> insert_row(Statement& statement, const Values&... values) {
    int index = 0;
    DbResult<void> bound;
    ((bound = bound ? bind_value(statement, ++index, values) : bound), ...);
    auto ran = bound ? statement.run() : DbResult<int>(std::unexpected(bound.error()));
    (void)statement.reset();
    // The statement was reset just above whatever the outcome, so it can be reused for the next
    // row; the result of the reset itself is ignored.
    if (!ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

// Prefixes the failing step, as in "writing raw_events: <message>".
std::string with_context(std::string_view what, const std::string& error) {
    return std::string(what) + ": " + error;
}

// Commits every so many rows: one huge transaction would let the write-ahead log grow to the
// size of the whole database before anything is checkpointed.
class BatchedTransaction {
  public:
    explicit BatchedTransaction(Connection& connection) : connection_(connection) {}

    DbResult<void> begin() { return connection_.execute_batch("BEGIN"); }
    // Counts rows across every writer sharing this object, events and edges alike; only every
    // 100,000th call commits.
    DbResult<void> row_written() {
        if (++rows_ % kRowsPerTransaction != 0) {
            return {};
        }
        // BEGIN follows at once, so the next rows still go into a transaction. Rows after the last
        // full batch, and the tables written later, are committed by commit().
        return connection_.execute_batch("COMMIT; BEGIN");
    }
    DbResult<void> commit() { return connection_.execute_batch("COMMIT"); }

  private:
    Connection& connection_;
    std::size_t rows_ = 0;
};

DbResult<void> write_events(Connection& connection, BatchedTransaction& transaction,
                            const SeedOptions& options, const PathStyle& paths,
                            std::span<const EventSlot> slots, std::span<const ThreadPlan> threads) {
    auto statement = connection.prepare(
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, window_title, "
        "entity_token, payload_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // position is the row's place in slots and becomes its event id. slot.thread must be a valid
    // index into threads. Writing stops at the first failed row.
    for (std::size_t position = 0; position < slots.size(); ++position) {
        const EventSlot& slot = slots[position];
        const EventRow row =
            render_event(options.seed, position, slot, threads[slot.thread], paths);
        auto written =
            insert_row(*statement, std::string_view(row.event_id), row.ts_utc,
                       std::string_view(row.source_hook), std::string_view(row.app_name),
                       std::string_view(row.window_title), std::string_view(row.entity_token),
                       std::string_view(row.payload_json));
        if (!written) {
            return written;
        }
        if (auto next = transaction.row_written(); !next) {
            return next;
        }
    }
    return {};
}

DbResult<void> write_edges(Connection& connection, BatchedTransaction& transaction,
                           std::span<const EdgePlan> edges, std::span<const ThreadPlan> threads) {
    auto statement = connection.prepare(
        "INSERT INTO thread_edges (thread_id, from_event_id, to_event_id, signal_type, weight) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (const EdgePlan& edge : edges) {
        // Endpoints go through the same event_id as raw_events, so they name ids written there.
        const std::string from = event_id(edge.from_event);
        const std::string to = event_id(edge.to_event);
        auto written =
            insert_row(*statement, std::string_view(threads[edge.thread].thread_id),
                       std::string_view(from), std::string_view(to), edge.signal_type, edge.weight);
        if (!written) {
            return written;
        }
        if (auto next = transaction.row_written(); !next) {
            return next;
        }
    }
    return {};
}

DbResult<void> write_threads(Connection& connection, std::span<const ThreadPlan> threads) {
    auto statement = connection.prepare(
        "INSERT INTO work_threads (thread_id, title, category, status, root_goal, drift_notes, "
        "effort_score, stakes_score, priority, location_uris, updated_at, snoozed_until) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (const ThreadPlan& thread : threads) {
        // Locations are stored as one compact JSON array, and last_active fills updated_at. These
        // rows are not counted toward a batch commit.
        const std::string locations = to_compact_text(Json(thread.locations));
        auto written = insert_row(
            *statement, std::string_view(thread.thread_id), std::string_view(thread.title),
            std::string_view(thread.category), std::string_view(thread.status),
            std::string_view(thread.root_goal), std::string_view(thread.drift_notes),
            thread.effort_score, thread.stakes_score, thread.priority, std::string_view(locations),
            thread.last_active, thread.snoozed_until);
        if (!written) {
            return written;
        }
    }
    return {};
}

// The rows the collector keeps up to date besides its captures: its heartbeat and the counters
// of what it dropped for privacy.
DbResult<void> write_collector_state(Connection& connection, const SeedOptions& options) {
    auto heartbeat = connection.prepare(
        "INSERT OR REPLACE INTO sync_state (key, value) VALUES ('collector_heartbeat_utc', ?1)");
    if (!heartbeat) {
        return std::unexpected(heartbeat.error());
    }
    // The time is stored as decimal text, and OR REPLACE overwrites any existing row with this
    // key.
    const std::string beat = std::to_string(options.now - kHeartbeatAge);
    if (auto written = insert_row(*heartbeat, std::string_view(beat)); !written) {
        return written;
    }

    auto counters = connection.prepare(
        "INSERT OR REPLACE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) "
        "VALUES (?1, ?2, ?3)");
    if (!counters) {
        return std::unexpected(counters.error());
    }
    // Relative frequencies, in the order of the reasons; blocked websites stay rare.
    static constexpr std::int64_t kWeights[] = {6, 3, 4, 2, 1, 5, 1, 0};
    static_assert(std::size(kWeights) == words::kPrivacyReasons.size());
    Random random = Random::for_stream(options.seed, kCountersStream);
    // Each reason's count starts from base = events / 5000. With 1,000,000 events base is 200, so
    // a weight-6 reason gets 1200 to 1400. Below 5000 events base is 0, so every count and time is
    // 0.
    const auto base = static_cast<std::int64_t>(options.events / 5000);
    for (std::size_t i = 0; i < words::kPrivacyReasons.size(); ++i) {
        const std::int64_t count = base * kWeights[i] + random.between(0, base);
        // A nonzero count gets a last time between 60 and 7 * kDay seconds before now; a zero
        // count gets 0.
        const std::int64_t last = count > 0 ? options.now - random.between(60, 7 * kDay) : 0;
        if (auto written = insert_row(*counters, words::kPrivacyReasons[i], count, last);
            !written) {
            return written;
        }
    }
    return {};
}

// The settings row the schema set-up made carries the wall clock's time; the fixture's time is
// --now, so that the same seed and --now give the same database.
DbResult<void> date_settings_row(Connection& connection, const SeedOptions& options) {
    // insert_row only binds and runs the update here; no row is inserted.
    auto statement = connection.prepare("UPDATE user_settings SET updated_at = ?1 WHERE id = 1");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    return insert_row(*statement, options.now);
}

// For example, 10 clipboard transfers with 5 events fail with a message naming both numbers.
std::expected<void, std::string> validate(const SeedOptions& options) {
    if (options.events > 0 && options.threads == 0) {
        return std::unexpected("events need at least one thread to belong to");
    }
    if (options.edges > 0 && options.events == 0) {
        return std::unexpected("edges need at least one event to link");
    }
    if (options.clipboard > options.events) {
        return std::unexpected("the clipboard transfers (" + std::to_string(options.clipboard) +
                               ") cannot outnumber the events (" + std::to_string(options.events) +
                               ")");
    }
    if (options.events > 0xFFFF'FFFFULL || options.threads > 0xFFFF'FFFFULL) {
        return std::unexpected("at most 4294967295 events and threads");
    }
    return {};
}

// The files the threads point at, so that reopening a thread really opens something. Events
// name further files that stay missing, as files do that were moved or deleted since; redacted
// names are never made. Files already there are kept as they are.
std::expected<void, std::string> make_sample_files(const PathStyle& paths,
                                                   std::span<const ThreadPlan> threads) {
    // made skips locations shared by several threads, so each file is made and checked once.
    std::set<std::string> made;
    for (const ThreadPlan& thread : threads) {
        for (const std::string& location : thread.locations) {
            // Skips anything outside the users root, such as web addresses, and any name
            // containing the redaction marker.
            if (!paths.holds(location) ||
                location.find(words::kSecretMarker) != std::string::npos ||
                !made.insert(location).second) {
                continue;
            }
            const fs::path file = platform::path_from_utf8(location);
            std::error_code error;
            fs::create_directories(file.parent_path(), error);
            // The second error test catches a failure of exists itself. A file that already exists
            // is left untouched.
            if (!error && !fs::exists(file, error) && !error) {
                std::ofstream out(file, std::ios::binary);
                out << "A sample file seed-db made for the thread \"" << thread.title << "\".\n";
                // A failed write is reported as an I/O error.
                if (!out.flush()) {
                    error = std::make_error_code(std::errc::io_error);
                }
            }
            // The first failure stops the loop, and files already made stay in place.
            if (error) {
                return std::unexpected("cannot make the sample file " + location + ": " +
                                       error.message());
            }
        }
    }
    return {};
}

// Counts slots strictly newer than now - kRecentSeconds; a slot exactly on that boundary is not
// counted.
std::size_t count_recent(std::span<const EventSlot> slots, std::int64_t now) {
    return static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(),
                      [&](const EventSlot& slot) { return slot.ts > now - kRecentSeconds; }));
}

std::expected<SeedSummary, std::string> fill(const fs::path& db, const SeedOptions& options) {
    // The application's own opener creates the schema, so the fixture can never drift from it.
    platform::FakeEnvironment env;
    env.set("ORVANE_TORLU_DB", db.string());
    store::Database database(env);
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    (void)connection->execute_batch(kBulkPragmas);

    // A style given by the caller is used as is; otherwise paths go under seed-db-files beside db.
    const PathStyle paths = options.paths.value_or(PathStyle::beside(db));
    // Planned in dependency order: events need the threads, and edges need the slots and the
    // thread count.
    const std::vector<ThreadPlan> threads = plan_threads(options, paths);
    const std::vector<EventSlot> slots = plan_events(options, threads);
    const std::vector<EdgePlan> edges = plan_edges(options, slots, threads.size());

    // One transaction object spans events and edges, so its row counter runs across both tables.
    BatchedTransaction transaction(*connection);
    if (auto begun = transaction.begin(); !begun) {
        return std::unexpected(with_context("cannot start writing", begun.error()));
    }
    if (auto done = write_events(*connection, transaction, options, paths, slots, threads); !done) {
        return std::unexpected(with_context("writing raw_events", done.error()));
    }
    if (auto done = write_edges(*connection, transaction, edges, threads); !done) {
        return std::unexpected(with_context("writing thread_edges", done.error()));
    }
    if (auto done = write_threads(*connection, threads); !done) {
        return std::unexpected(with_context("writing work_threads", done.error()));
    }
    if (auto done = write_collector_state(*connection, options); !done) {
        return std::unexpected(with_context("writing collector state", done.error()));
    }
    if (auto done = date_settings_row(*connection, options); !done) {
        return std::unexpected(with_context("writing user_settings", done.error()));
    }
    // Commits the last partial batch and every table written after the edges.
    if (auto done = transaction.commit(); !done) {
        return std::unexpected(with_context("committing", done.error()));
    }
    // Leaves a single file behind once the connection closes.
    (void)connection->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)");
    // Sample files are made only when no style was given, and only after the database is complete.
    if (!options.paths) {
        if (auto made = make_sample_files(paths, threads); !made) {
            return std::unexpected(made.error());
        }
    }

    // clipboard is reported as 0 for a fixture with no events, whatever was asked.
    return SeedSummary{.events = slots.size(),
                       .threads = threads.size(),
                       .edges = edges.size(),
                       .clipboard = options.events == 0 ? 0 : options.clipboard,
                       .events_last_48h = count_recent(slots, options.now)};
}

// Deletes the database and its -wal and -shm companions; errors, including missing files, are
// ignored.
void remove_database_files(const fs::path& db) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(fs::path(db.string() + suffix), ignored);
    }
}

}  // namespace

std::expected<SeedSummary, std::string> seed_database(const fs::path& db,
                                                      const SeedOptions& options) {
    if (auto valid = validate(options); !valid) {
        return std::unexpected(valid.error());
    }
    std::error_code error;
    // Checked before filling, so an existing file is never written to. A failed check is returned
    // as an error, not taken to mean the file is absent.
    const bool exists = fs::exists(db, error);
    if (error) {
        return std::unexpected("cannot examine " + db.string() + ": " + error.message());
    }
    if (exists) {
        return std::unexpected("refusing to seed over an existing file: " + db.string());
    }
    auto summary = fill(db, options);
    if (!summary) {
        // The file did not exist before: a half-filled fixture is worse than none.
        remove_database_files(db);
    }
    return summary;
}

}  // namespace torlu::seeder
