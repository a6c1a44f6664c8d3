#include "store/schema.h"
#include "store/work_memory_commands.h"

namespace torlu::store {
namespace {

// Each statement on its own: a later failure leaves the earlier deletions done.
constexpr const char* kWipeStatements[] = {
    "DELETE FROM thread_edges;",
    "DELETE FROM work_threads;",
    "DELETE FROM raw_events;",
    // The triggers leave every quarter at zero; the rows themselves go too.
    "DELETE FROM event_quarter_counts WHERE events = 0;",
    "INSERT OR REPLACE INTO sync_state (key, value) VALUES ('last_synced_ts_utc', '0');",
    "VACUUM;",
};

// VACUUM leaves the rebuilt pages in the write-ahead log, where the old rows' pages may still be
// read until a checkpoint; moving everything into the file and truncating the log ends that.
// A reader of the collector can keep the log busy: then the next checkpoint does it, and the
// wipe does not wait for that reader (the connection's busy timeout would hold it for seconds).
void truncate_write_ahead_log(Connection& connection) {
    sqlite3_busy_timeout(connection.handle(), 0);
    auto statement = connection.prepare("PRAGMA wal_checkpoint(TRUNCATE);");
    if (statement) {
        (void)statement->run();
    }
    sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMs);
}

}  // namespace

std::expected<void, std::string> wipe_local_history(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    for (const char* statement : kWipeStatements) {
        if (auto done = connection->execute_batch(statement); !done) {
            return done;
        }
    }
    truncate_write_ahead_log(*connection);
    return {};
}

std::expected<void, std::string> clear_local_vault(Context& context) {
    return wipe_local_history(context);
}

}  // namespace torlu::store
