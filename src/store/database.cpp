#include "store/database.h"

#include <thread>

#include "platform/data_dir.h"
#include "platform/database_map.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "platform/user_folders.h"
#include "records/json.h"
#include "records/text.h"
#include "store/event_counts.h"
#include "store/file_check.h"
#include "store/schema.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;

bool has_snoozed_until_column(Connection& connection) {
    auto statement = connection.prepare("PRAGMA table_info(work_threads)");
    if (!statement) {
        return false;
    }
    bool found = false;
    // A failed step counts as not found, as a pragma that cannot run: the migration then tries
    // the column itself, and its own failure ends the set-up.
    (void)for_each_row(*statement, [&](const Statement& row) {
        auto name = row.column_text(1);
        found = name && text::to_ascii_lower(*name) == "snoozed_until";
        return found ? NextRow::stop : NextRow::read;
    });
    return found;
}

// The tables the schema script creates: the commands read every one of them.
std::vector<std::string_view> created_tables() {
    constexpr std::string_view kCreate = "CREATE TABLE IF NOT EXISTS ";
    std::vector<std::string_view> names;
    for (auto at = kSchemaScript.find(kCreate); at != std::string_view::npos;
         at = kSchemaScript.find(kCreate, at)) {
        at += kCreate.size();
        const auto end = kSchemaScript.find_first_of(" (\n", at);
        names.push_back(kSchemaScript.substr(at, end - at));
    }
    return names;
}

bool table_exists(Connection& connection, std::string_view name) {
    auto statement =
        connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!statement || !statement->bind(1, name)) {
        return false;
    }
    auto row = statement->step();
    return row && *row;
}

// Whether the commands can run on the database as it is: every table, with the column added
// since the first version. What else the set-up adds (indexes, seed rows, the event counts) they
// do without.
bool schema_usable(Connection& connection) {
    for (std::string_view table : created_tables()) {
        if (!table_exists(connection, table)) {
            return false;
        }
    }
    return has_snoozed_until_column(connection);
}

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
        if (!busy || std::chrono::steady_clock::now() >= give_up) {
            return std::unexpected(row.error());
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

// The name SQLite is given for the database file. The system library reads names that begin
// with "file:" as URIs whatever the open flags say (it is built with URI names on), and takes
// ":memory:" as a private in-memory database; either would let the variable switch off the
// locking that sharing the file with the collector depends on, or lose every write. A relative
// path that starts with "./" names the same file and is never read as anything but a path.
std::string sqlite_file_name(const fs::path& path) {
    if (path.is_relative()) {
        return (fs::path(".") / path).string();
    }
    return path.string();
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

void Database::keep_connections(std::size_t count) {
    kept_ = std::make_shared<ConnectionPool>(count);
}

DbResult<Connection> Database::open() {
    const fs::path path = database_path();
    const std::string file_name = sqlite_file_name(path);
    sqlite3* kept = kept_ ? kept_->take(file_name) : nullptr;
    auto connection = kept != nullptr ? DbResult<Connection>(Connection(kept, kept_, file_name))
                                      : open_new(path, file_name);
    if (!connection) {
        return connection;
    }
    // A kept connection may come from an operation that changed it (the wipe's checkpoint waits
    // for nobody).
    sqlite3_busy_timeout(connection->handle(), static_cast<int>(busy_timeout_.count()));
    if (auto ready = ensure_schema(*connection); !ready) {
        return std::unexpected(ready.error());
    }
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
    sqlite3_busy_timeout(handle, static_cast<int>(busy_timeout_.count()));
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
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    (void)connection.execute_batch(kConnectionPragmas);
    // A page the kernel already caches is then read without a system call and without a copy,
    // which is most of what reading one thread's scattered events costs. Writes still go
    // through the log.
    (void)connection.execute_batch("PRAGMA mmap_size = " +
                                   std::to_string(platform::kDatabaseMapBytes));
    return connection;
}

DbResult<void> Database::ensure_schema(Connection& connection) {
    if (schema_ready_) {
        return {};
    }
    // Marked done only once it worked: a set-up that failed (say, busy while the collector
    // writes) is tried again by a later open.
    const auto attempt = [&](std::chrono::milliseconds patience) {
        sqlite3_busy_timeout(connection.handle(), static_cast<int>(patience.count()));
        auto done = switch_to_wal(connection, patience);
        if (done) {
            done = init_schema(connection);
        }
        sqlite3_busy_timeout(connection.handle(), static_cast<int>(busy_timeout_.count()));
        if (done) {
            schema_ready_ = true;
        } else {
            last_setup_error_ = done.error();
        }
        ++finished_setups_;
    };
    if (schema_usable(connection)) {
        // What is missing can wait for a moment the write lock is free: tried without waiting
        // for it, and only when no other open is trying already.
        std::unique_lock<std::mutex> hold(setup_mutex_, std::try_to_lock);
        if (hold.owns_lock() && !schema_ready_) {
            attempt(std::chrono::milliseconds(0));
        }
        return {};
    }
    // Without its tables the database is of no use yet: wait for the set-up, but for one attempt
    // at most. An attempt that ended while this open waited (and failed, as the lock was held)
    // is this open's answer too, instead of a second wait of its own behind it.
    const auto seen = finished_setups_.load();
    std::lock_guard<std::mutex> hold(setup_mutex_);
    if (!schema_ready_ && finished_setups_ == seen) {
        attempt(busy_timeout_);
    }
    if (schema_ready_ || schema_usable(connection)) {
        return {};
    }
    return std::unexpected(last_setup_error_);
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

    if (auto script = connection.execute_batch(kSchemaScript); !script) {
        return script;
    }
    if (!has_snoozed_until_column(connection)) {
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
    // Last, so that a busy collector delaying them holds up nothing else.
    if (auto indexes = connection.execute_batch(read_indexes_script()); !indexes) {
        return indexes;
    }
    return ensure_event_counts(connection);
}

}  // namespace torlu::store
