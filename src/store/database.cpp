#include "store/database.h"

#include <thread>

#include "platform/data_dir.h"
#include "platform/database_map.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/user_folders.h"
#include "records/json.h"
#include "store/event_counts.h"
#include "store/file_check.h"
#include "store/new_database.h"
#include "store/schema.h"
#include "store/schema_check.h"
#include "store/sqlite_file_name.h"
#include "store/transaction.h"
#include "store/write_ahead_log.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;

// Puts the database in write-ahead-log mode before any table is made. While another process
// holds a rollback-journal write lock on a new file, SQLite refuses the switch at once rather than
// waiting, so it is tried again until the busy timeout; tables made without it would go into a
// file the other writer is about to overwrite.
DbResult<void> switch_to_wal(Connection& connection, std::chrono::milliseconds patience) {
    constexpr auto kRetryPause = std::chrono::milliseconds(20);
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (true) {
        auto statement = connection.prepare("PRAGMA journal_mode = WAL");
        if (!statement) {
            return std::unexpected(statement.error());
        }
        auto row = statement->step();
        if (row) {
            return {};  // the mode the file allows: a file system without shared memory keeps its
                        // own
        }
        const bool busy = (sqlite3_errcode(connection.handle()) & 0xff) == SQLITE_BUSY;
        if (!busy || std::chrono::steady_clock::now() >= give_up ||
            connection.lock_patience(patience).count() == 0) {
            return std::unexpected(row.error());
        }
        std::this_thread::sleep_for(kRetryPause);
        connection.note_lock_wait(kRetryPause);
    }
}

bool nothing_stands_at(const fs::path& path) {
    std::error_code error;
    return !fs::exists(path, error) && !error;
}

// The file the connection has open, as it stands at the path now; nothing when another took its
// place since or it cannot be examined.
std::optional<platform::FileStamp> stamp_of_open_file(sqlite3* db, const fs::path& path) {
    auto stamp = platform::file_stamp(path);
    if (!stamp || file_has_moved(db)) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace

fs::path Database::app_data_dir() const {
    return platform::app_data_dir(env_);
}

fs::path Database::database_path() const {
    // An empty value would make SQLite open a private temporary database, so it counts as unset.
    if (auto configured = env_.get("ORVANE_TORLU_DB"); configured && !configured->empty()) {
        return platform::path_from_utf8(*configured);
    }
    return app_data_dir() / "torlu.db";
}

fs::path Database::database_folder() const {
    return database_path().parent_path();
}

void Database::keep_connections(std::size_t count, std::chrono::milliseconds idle_limit) {
    kept_ = std::make_shared<ConnectionPool>(count, idle_limit);
}

void Database::follow_change_waits(ChangeWaits* waits) {
    change_waits_ = waits;
}

DbResult<Connection> Database::open() {
    const fs::path path = database_path();
    const std::string file_name = sqlite_file_name(path);
    // Taken before the connection, so that a file changed while the open runs is looked at again
    // by the next one.
    auto stamp = platform::file_stamp(path);
    if (!stamp && nothing_stands_at(path)) {
        make_database(path);
        stamp = platform::file_stamp(path);
    }
    sqlite3* kept = kept_ ? kept_->take(file_name, stamp) : nullptr;
    auto connection = kept != nullptr ? DbResult<Connection>(Connection(kept, kept_, file_name))
                                      : open_new(path, file_name);
    if (!connection) {
        return connection;
    }
    // A kept connection may come from an operation that changed it (the wipe's checkpoint waits
    // for nobody), or from another thread than the one of the change in its turn.
    connection->follow_change_waits(change_waits_.load());
    connection->wait_for_locks(busy_timeout_);
    if (auto ready = ensure_schema(*connection, stamp); !ready) {
        return std::unexpected(ready.error());
    }
    // A file that was not there before is the one this open made and set up.
    connection->note_file_read(stamp ? stamp : platform::file_stamp(path));
    return connection;
}

DbResult<Connection> Database::open_existing() const {
    const fs::path path = database_path();
    sqlite3* handle = nullptr;
    // Without SQLITE_OPEN_CREATE SQLite makes no file when there is none; and no folder is made
    // for it here.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(sqlite_file_name(path).c_str(), &handle, flags, nullptr);
    Connection connection(handle);
    // A file deleted right after the open would still be read through the open handle, and its
    // write-ahead log made anew beside the missing file.
    if (code != SQLITE_OK || file_has_moved(handle)) {
        std::error_code error;
        if (!fs::exists(path, error) && !error) {
            return std::unexpected(std::string(kMissingDatabaseText) + ": " +
                                   platform::path_to_utf8(path));
        }
    }
    if (code != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        return std::unexpected(message + ": " + platform::path_to_utf8(path));
    }
    connection.follow_change_waits(change_waits_.load());
    connection.wait_for_locks(busy_timeout_);
    // The last connection to close would otherwise copy the log into the file and delete it.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return connection;
}

DbResult<Connection> Database::open_new(const fs::path& path, const std::string& file_name) {
    // The recorded activity is its user's alone: a new database file is made owner-only before
    // SQLite opens it, and its -wal and -shm take that mode. Failures here are left for the
    // open to report in its own words.
    if (path.has_parent_path()) {
        (void)platform::create_private_folders(path.parent_path());
    }
    (void)platform::create_private_file_if_missing(path);
    sqlite3* handle = nullptr;
    // No SQLITE_OPEN_URI: a path from the environment must not be able to switch off the
    // locking that sharing the file with the collector depends on.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(file_name.c_str(), &handle, flags, nullptr);
    if (code != SQLITE_OK) {
        Connection failed(handle);
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        return std::unexpected(message + ": " + path.string());
    }
    Connection connection = kept_ ? Connection(handle, kept_, file_name) : Connection(handle);
    // The change in its turn waits for the database once, from this open on.
    connection.follow_change_waits(change_waits_.load());
    connection.wait_for_locks(std::chrono::milliseconds(kBusyTimeoutMs));
    (void)connection.execute_batch(kConnectionPragmas);
    // A page the kernel already caches is then read without a system call and without a copy,
    // which is most of what reading one thread's scattered events costs. Writes still go
    // through the log.
    (void)connection.execute_batch("PRAGMA mmap_size = " +
                                   std::to_string(platform::kDatabaseMapBytes));
    return connection;
}

void Database::make_database(const fs::path& path) {
    const auto made = make_missing_database(
        path, [this](Connection& connection) { return init_schema(connection); });
    if (!made) {
        return;
    }
    std::lock_guard<std::mutex> hold(state_mutex_);
    set_up_ = true;
    set_up_file_ = made;
    // Whatever an earlier set-up left in a log was left beside another file.
    setup_left_in_log_ = false;
}

bool Database::set_up_on(const std::optional<platform::FileStamp>& stamp) {
    std::lock_guard<std::mutex> hold(state_mutex_);
    // A file that cannot be examined, now or when it was set up, is not taken for the one the
    // set-up worked on: its log is never moved into another file, and at worst the set-up is
    // tried once more.
    return set_up_ && stamp && set_up_file_ && stamp->device == set_up_file_->device &&
           stamp->file == set_up_file_->file;
}

bool Database::found_whole(const platform::FileStamp& stamp) {
    std::lock_guard<std::mutex> hold(state_mutex_);
    return whole_file_ == stamp;
}

void Database::note_whole(const std::optional<platform::FileStamp>& stamp, Connection& connection) {
    // Only for the file the set-up worked on, and only when the stamp is of the file the
    // connection read: one put in its place since is looked at by the next open.
    if (!stamp || !set_up_on(stamp) || file_has_moved(connection.handle())) {
        return;
    }
    std::lock_guard<std::mutex> hold(state_mutex_);
    whole_file_ = stamp;
}

void Database::empty_log_left_by_setup(Connection& connection,
                                       const std::optional<platform::FileStamp>& stamp) {
    // Only on the file the set-up wrote: into any other, the log's pages would be copied.
    if (!setup_left_in_log_ || !set_up_on(stamp)) {
        return;
    }
    std::unique_lock<std::mutex> hold(setup_mutex_, std::try_to_lock);
    if (!hold.owns_lock()) {
        return;  // a set-up or another open is at it
    }
    if (empty_write_ahead_log_at_once(connection, busy_timeout_)) {
        setup_left_in_log_ = false;
    }
}

DbResult<void> Database::ensure_schema(Connection& connection,
                                       const std::optional<platform::FileStamp>& stamp) {
    empty_log_left_by_setup(connection, stamp);
    if (stamp && found_whole(*stamp)) {
        return {};
    }
    // Marked done only once it worked: a set-up that failed (say, busy while the collector
    // writes) is tried again by a later open.
    const auto attempt = [&](std::chrono::milliseconds patience) {
        connection.wait_for_locks(patience);
        auto done = switch_to_wal(connection, patience);
        if (done) {
            LogCommitWatch watch(connection.handle());
            done = init_schema(connection);
            // The set-up's pages go into the file and the log is emptied: a good copy written or
            // renamed over the file later (a backup put back) would otherwise be read through
            // this log's pages, which SQLite cannot tell belong to another file. A reader in
            // another process is waited for as the set-up waits for the write lock (a set-up
            // that gave up waits no more); one that reads on beyond that leaves the pages to
            // the next opens.
            const bool committed = watch.committed();
            if (!done) {
                connection.wait_for_locks(std::chrono::milliseconds(0));
            }
            const bool left_in_log = committed && !empty_write_ahead_log(connection.handle());
            if (done || committed) {
                setup_left_in_log_ = left_in_log;
            }
        }
        connection.wait_for_locks(busy_timeout_);
        if (done) {
            // An open that found no file at the path made one: its stamp is of the file now.
            const auto set_up_file =
                stamp ? stamp : stamp_of_open_file(connection.handle(), database_path());
            std::lock_guard<std::mutex> hold(state_mutex_);
            set_up_ = true;
            set_up_file_ = set_up_file;
        }
        last_setup_error_ = done ? std::string() : done.error();
        ++finished_setups_;
    };
    const auto usable = schema_usable(connection);
    if (!usable) {
        return std::unexpected(usable.error());  // a failed read says nothing of the tables
    }
    if (*usable) {
        if (!set_up_on(stamp)) {
            // What is missing can wait for a moment the write lock is free: tried without
            // waiting for it, and only when no other open is trying already.
            std::unique_lock<std::mutex> hold(setup_mutex_, std::try_to_lock);
            if (hold.owns_lock() && !set_up_on(stamp)) {
                attempt(std::chrono::milliseconds(0));
            }
        }
        note_whole(stamp, connection);
        return {};
    }
    // The set-up runs once per file: what was taken from the file since (a table dropped) comes
    // back at the next start, and the commands meanwhile say what they miss. A file with no
    // table at all is a new database, though it got the freed file's number.
    if (set_up_on(stamp) && !lacks_every_table(connection)) {
        return {};
    }
    // Without its tables the database is of no use yet: wait for the set-up, but for one attempt
    // at most. An attempt that ended while this open waited and failed (the lock was held) is
    // this open's answer too, instead of a second wait of its own behind it; one that worked on
    // another file is not.
    const auto seen = finished_setups_.load();
    std::lock_guard<std::mutex> hold(setup_mutex_);
    if (finished_setups_ == seen || (last_setup_error_.empty() && !set_up_on(stamp))) {
        attempt(busy_timeout_);
    }
    const auto usable_now = schema_usable(connection);
    if (!usable_now) {
        return std::unexpected(usable_now.error());
    }
    if (*usable_now) {
        note_whole(stamp, connection);
        return {};
    }
    return std::unexpected(last_setup_error_.empty() ? std::string(kMissingTablesText)
                                                     : last_setup_error_);
}

std::vector<std::string> Database::default_watched_folders() const {
    const auto folders = platform::user_folders(env_);
    if (!folders) {
        return {};
    }
    const fs::path candidates[] = {folders->downloads, folders->desktop, folders->documents,
                                   folders->profile / "source" / "repos"};
    std::vector<std::string> kept;
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::exists(candidate, error) && !error) {
            kept.push_back(candidate.string());
        }
    }
    return kept;
}

std::string Database::device_name() const {
    return env_.get("COMPUTERNAME").value_or("Quib-Work");
}

DbResult<void> Database::init_schema(Connection& connection) const {
    const std::string folders_json = to_compact_text(Json(default_watched_folders()));
    const std::string device = device_name();

    // The tables and the rows the commands read go in together: an open of the same file from
    // another thread or process meanwhile finds both or neither, and a set-up refused half-way
    // leaves nothing of its own behind for the next open to take for whole.
    Transaction transaction(connection);
    if (auto begun = transaction.begin_immediate(); !begun) {
        return begun;
    }
    if (auto script = connection.execute_batch(kSchemaScript); !script) {
        return script;
    }
    const auto has_column = has_snoozed_until_column(connection);
    if (!has_column) {
        return std::unexpected(has_column.error());
    }
    if (!*has_column) {
        auto altered = connection.execute_batch(
            "ALTER TABLE work_threads ADD COLUMN snoozed_until INTEGER NOT NULL DEFAULT 0");
        if (!altered) {
            return altered;
        }
    }
    if (auto index = connection.execute_batch(
            "CREATE INDEX IF NOT EXISTS idx_work_threads_snoozed ON work_threads(snoozed_until)");
        !index) {
        return index;
    }
    auto seed = connection.prepare(
        "INSERT OR IGNORE INTO user_settings (id, watched_folders_json, device_name) "
        "VALUES (1, ?1, ?2)");
    if (!seed) {
        return std::unexpected(seed.error());
    }
    if (auto bound = seed->bind(1, std::string_view(folders_json)); !bound) {
        return bound;
    }
    if (auto bound = seed->bind(2, std::string_view(device)); !bound) {
        return bound;
    }
    if (auto ran = seed->run(); !ran) {
        return std::unexpected(ran.error());
    }
    if (auto committed = transaction.commit(); !committed) {
        return committed;
    }
    // Last, so that a busy collector delaying them holds up nothing else.
    if (auto indexes = connection.execute_batch(read_indexes_script()); !indexes) {
        return indexes;
    }
    return ensure_event_counts(connection);
}

}  // namespace torlu::store
