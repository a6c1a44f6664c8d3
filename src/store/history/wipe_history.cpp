#include "store/history/wipe_history.h"

#include <span>

#include "store/database.h"
#include "store/event_counts.h"
#include "store/schema.h"
#include "store/write_ahead_log.h"

namespace torlu::store {
namespace {

// Each step on its own: a later failure leaves the earlier deletions done. The events (and their
// counts) go between these two lists.
constexpr const char* kBeforeEvents[] = {
    "DELETE FROM thread_edges;",
    "DELETE FROM work_threads;",
};
constexpr const char* kAfterEvents[] = {
    "INSERT OR REPLACE INTO sync_state (key, value) VALUES ('last_synced_ts_utc', '0');",
    "VACUUM;",
};

DbResult<void> run_each(Connection& connection, std::span<const char* const> statements) {
    for (const char* statement : statements) {
        if (auto done = connection.execute_batch(statement); !done) {
            return done;
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> wipe_local_history(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    if (auto done = run_each(*connection, kBeforeEvents); !done) {
        return done;
    }
    if (auto done = delete_all_events(*connection); !done) {
        return done;
    }
    if (auto done = run_each(*connection, kAfterEvents); !done) {
        return done;
    }
    // VACUUM leaves the rebuilt pages in the write-ahead log, where the old rows' pages may still
    // be read until a checkpoint; moving everything into the file and truncating the log ends that.
    // A reader of the collector can keep the log busy: then the next checkpoint does it, and the
    // wipe does not wait for that reader (the connection's busy timeout would hold it for seconds).
    (void)empty_write_ahead_log_at_once(*connection, std::chrono::milliseconds(kBusyTimeoutMs));
    return {};
}

}  // namespace torlu::store
