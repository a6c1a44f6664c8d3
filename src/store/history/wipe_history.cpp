#include "store/work_memory_commands.h"

namespace torlu::store {
namespace {

// Each statement on its own: a later failure leaves the earlier deletions done.
constexpr const char* kWipeStatements[] = {
    "DELETE FROM thread_edges;",
    "DELETE FROM work_threads;",
    "DELETE FROM raw_events;",
    "INSERT OR REPLACE INTO sync_state (key, value) VALUES ('last_synced_ts_utc', '0');",
    "VACUUM;",
};

// VACUUM leaves the rebuilt pages in the write-ahead log, where the old rows' pages may still be
// read until a checkpoint; moving everything into the file and truncating the log ends that.
// A reader of the collector can keep the log busy: the next checkpoint will do it then.
void truncate_write_ahead_log(Connection& connection) {
    auto statement = connection.prepare("PRAGMA wal_checkpoint(TRUNCATE);");
    if (statement) {
        (void)statement->run();
    }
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
