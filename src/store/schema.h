#pragma once

#include <string>
#include <string_view>

#include "store/self_exclusion.h"

namespace torlu::store {

// The tables shared with the collector and the MCP server, each created only when missing,
// with its seed rows right after it.
// The connection's own settings (`kConnectionPragmas`, the write-ahead log first) come before it.
inline constexpr std::string_view kSchemaScript = R"sql(
PRAGMA temp_store = MEMORY;

CREATE TABLE IF NOT EXISTS raw_events (
    event_id TEXT PRIMARY KEY,
    ts_utc INTEGER NOT NULL,
    source_hook TEXT NOT NULL,
    app_name TEXT NOT NULL,
    window_title TEXT NOT NULL DEFAULT '',
    entity_token TEXT NOT NULL DEFAULT '',
    payload_json TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS work_threads (
    thread_id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'general',
    status TEXT NOT NULL DEFAULT 'open',
    root_goal TEXT NOT NULL DEFAULT '',
    drift_notes TEXT NOT NULL DEFAULT '',
    effort_score REAL NOT NULL DEFAULT 0.0,
    stakes_score REAL NOT NULL DEFAULT 0.0,
    priority REAL NOT NULL DEFAULT 0.0,
    location_uris TEXT NOT NULL DEFAULT '[]',
    updated_at INTEGER NOT NULL,
    snoozed_until INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS thread_edges (
    edge_id INTEGER PRIMARY KEY AUTOINCREMENT,
    thread_id TEXT NOT NULL,
    from_event_id TEXT NOT NULL,
    to_event_id TEXT NOT NULL,
    signal_type TEXT NOT NULL,
    weight REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS sync_state (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
INSERT OR IGNORE INTO sync_state (key, value) VALUES ('last_synced_ts_utc', '0');
INSERT OR IGNORE INTO sync_state (key, value) VALUES ('collector_heartbeat_utc', '0');
INSERT OR REPLACE INTO sync_state (key, value) VALUES ('schema_version', '2');

CREATE TABLE IF NOT EXISTS user_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    onboarding_completed INTEGER NOT NULL DEFAULT 0,
    capture_paused_until INTEGER NOT NULL DEFAULT 0,
    watched_folders_json TEXT NOT NULL DEFAULT '[]',
    blocked_apps_json TEXT NOT NULL DEFAULT '[]',
    blocked_domains_json TEXT NOT NULL DEFAULT '[]',
    brief_threshold REAL NOT NULL DEFAULT 65.0,
    sync_mode TEXT NOT NULL DEFAULT 'local_only',
    zero_knowledge_backup INTEGER NOT NULL DEFAULT 0,
    account_email TEXT NOT NULL DEFAULT '',
    tenant_id TEXT NOT NULL DEFAULT '',
    device_name TEXT NOT NULL DEFAULT '',
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE TABLE IF NOT EXISTS privacy_audit_counts (
    reason TEXT PRIMARY KEY,
    dropped_count INTEGER NOT NULL DEFAULT 0,
    last_event_utc INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('password_field', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('password_manager', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('incognito_window', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('banking_domain', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('secret_file', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('redacted_secret_token', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('user_blocked_app', 0, 0);
INSERT OR IGNORE INTO privacy_audit_counts (reason, dropped_count, last_event_utc) VALUES ('user_blocked_domain', 0, 0);
)sql";

// The timeline and the clipboard lists read the newest events first; the thread lists walk the
// threads by priority and stop once their limit is filled; the thread detail reads one thread's
// edges and their event ids from the index alone. Without them each of these scans and sorts a
// whole table on every call. The covering edge index serves every lookup by thread the older
// one served, so that one goes once its replacement exists. The health counts the open threads
// of its own (the collector's windows left out) by priority and snooze from the last index
// alone, without reading a thread; the brief's recap walks the threads newest first. The weekly
// and history buckets read their snoozed and closed threads from two small partial indexes in
// priority order; a thread update pays for them only while it is snoozed or closed.
inline std::string read_indexes_script() {
    return "CREATE INDEX IF NOT EXISTS idx_raw_events_ts ON raw_events(ts_utc);"
           "CREATE INDEX IF NOT EXISTS idx_work_threads_priority ON work_threads(priority, "
           "updated_at);"
           "CREATE INDEX IF NOT EXISTS idx_work_threads_updated ON work_threads(updated_at);"
           "CREATE INDEX IF NOT EXISTS idx_work_threads_snoozed_open ON work_threads(priority, "
           "updated_at) "
           "WHERE status = 'open' AND snoozed_until > 0;"
           "CREATE INDEX IF NOT EXISTS idx_work_threads_closed ON work_threads(priority, "
           "updated_at) "
           "WHERE status = 'closed';"
           "CREATE INDEX IF NOT EXISTS idx_work_threads_open_counts "
           "ON work_threads(priority, snoozed_until, status, title) "
           "WHERE status = 'open' AND " +
           std::string(kOwnThreadTitlesInCounts) +
           ";"
           "CREATE INDEX IF NOT EXISTS idx_thread_edges_thread_events "
           "ON thread_edges(thread_id, from_event_id, to_event_id);"
           "DROP INDEX IF EXISTS idx_thread_edges_thread;";
}

// How long a connection waits for the collector's write lock before giving up.
inline constexpr int kBusyTimeoutMs = 5000;

inline constexpr std::string_view kConnectionPragmas =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
    "PRAGMA busy_timeout = 5000;";

}  // namespace torlu::store
