/*
 * Empties the write-ahead log with a truncating checkpoint, either waiting on other connections or
 * not waiting at all. It also watches for commits by putting a commit hook in the automatic
 * checkpoint's place until the watch ends.
 */
#include "store/write_ahead_log.h"

namespace torlu::store {
namespace {

// SQLite's own interval, for a connection whose setting cannot be read.
constexpr int kDefaultAutoCheckpointPages = 1000;

int auto_checkpoint_pages(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int pages = kDefaultAutoCheckpointPages;
    if (sqlite3_prepare_v2(db, "PRAGMA wal_autocheckpoint", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        pages = sqlite3_column_int(statement, 0);
    }
    // Finalizing runs on every path; SQLite treats a null statement as a no-op.
    sqlite3_finalize(statement);
    return pages;
}

}  // namespace

bool empty_write_ahead_log(sqlite3* db) {
    int pages_in_log = 0;
    int pages_moved = 0;
    const int code = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                               &pages_in_log, &pages_moved);
    // A database without a log answers -1 for both.
    return code == SQLITE_OK && pages_in_log <= 0;
}

bool empty_write_ahead_log_at_once(Connection& connection, std::chrono::milliseconds patience) {
    // Afterwards the wait is set to patience, not to the wait the connection had before.
    connection.wait_for_locks(std::chrono::milliseconds(0));
    const bool emptied = empty_write_ahead_log(connection.handle());
    connection.wait_for_locks(patience);
    return emptied;
}

LogCommitWatch::LogCommitWatch(sqlite3* db)
    : db_(db), auto_checkpoint_pages_(auto_checkpoint_pages(db)) {
    sqlite3_wal_hook(
        db_,
        [](void* watch, sqlite3*, const char*, int) {
            static_cast<LogCommitWatch*>(watch)->committed_ = true;
            return SQLITE_OK;
        },
        this);
}

LogCommitWatch::~LogCommitWatch() {
    // Setting the automatic checkpoint again replaces the watch's hook, so the hook no longer
    // points at this object once it is gone.
    sqlite3_wal_autocheckpoint(db_, auto_checkpoint_pages_);
}

}  // namespace torlu::store
