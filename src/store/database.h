#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/change_waits.h"
#include "platform/environment.h"
#include "platform/file_stamp.h"
#include "store/connection_pool.h"
#include "store/schema.h"
#include "store/sqlite.h"

namespace torlu::store {

// The reason `Database::open_existing` gives, before the path, when there is no file to open.
inline constexpr std::string_view kMissingDatabaseText = "the database file does not exist";

// Where the application keeps its data and how every operation gets its own connection.
// One instance per process: it carries the guard that runs the schema set-up once.
class Database {
  public:
    explicit Database(
        const platform::Environment& env,
        std::chrono::milliseconds busy_timeout = std::chrono::milliseconds(kBusyTimeoutMs))
        : env_(env), busy_timeout_(busy_timeout) {}

    // The data folder: $LOCALAPPDATA/OrvaneTorlu when set, else OrvaneTorlu in the system's
    // fallback (the current folder on Windows, the XDG data home on POSIX).
    std::filesystem::path app_data_dir() const;
    // ORVANE_TORLU_DB when set and not empty, else torlu.db in the data folder.
    std::filesystem::path database_path() const;
    // The folder of the database file (the cloud account's files live there).
    std::filesystem::path database_folder() const;

    // A new connection with the connection pragmas. Where no file stands at the path, the open
    // first makes the database whole beside it and puts it there (new_database.h): a file
    // deleted while the app runs is made anew with its tables as at a first start. Until the
    // schema set-up has worked once on the file now at the path, an open also tries it. A set-up
    // that cannot finish (another process holds the write lock) fails the open only when the
    // database lacks tables the commands read; the failure's text ("database is locked") is then
    // the answer. A look at the tables that fails (memory ran short, the file is not a database)
    // fails the open with its text.
    DbResult<Connection> open();

    // A connection to the database file as it is, for a look that must change nothing: a missing
    // file (or folder) is not made and the answer says so (`kMissingDatabaseText`), no pragma or
    // set-up runs, and the connection is closed rather than kept (a kept one trusts pages it read
    // before the file was overwritten in place) without moving the write-ahead log into the file.
    DbResult<Connection> open_existing() const;

    // From now on a finished operation's connection is kept (up to `count` of them) and the next
    // open on the same file takes it instead of opening anew: its page cache and parsed schema
    // survive. For a long-running process whose operations run on a few worker threads. A kept
    // connection is closed once it has waited `idle_limit` for an operation, and soon after
    // another file stands at the path or the file changed (connection_pool.h).
    void keep_connections(std::size_t count,
                          std::chrono::milliseconds idle_limit = kKeptConnectionIdleLimit);

    // From now on the connections opened for the application's change in its turn wait for
    // another process's lock as `waits` allows: once per change, sharing what the changes queued
    // before it spent (busy_wait.h); and every connection's wait (opens, set-up, schema checks,
    // reads, `open_existing`'s included) ends once `waits` says the application quits. Set by
    // whoever runs the changes, and reset (null) once the changes have stopped.
    void follow_change_waits(ChangeWaits* waits);

    std::vector<std::string> default_watched_folders() const;
    std::string device_name() const;

    const platform::Environment& env() const { return env_; }

  private:
    DbResult<Connection> open_new(const std::filesystem::path& path, const std::string& file_name);
    // Makes the database whole where no file stands at `path` (new_database.h), and notes it set
    // up.
    void make_database(const std::filesystem::path& path);
    // `stamp` is of the file at the path, taken before the connection was opened or taken.
    DbResult<void> ensure_schema(Connection& connection,
                                 const std::optional<platform::FileStamp>& stamp);
    DbResult<void> init_schema(Connection& connection) const;
    // Tries again, without waiting, to empty the log of pages a set-up left there because
    // another process was reading.
    void empty_log_left_by_setup(Connection& connection,
                                 const std::optional<platform::FileStamp>& stamp);
    // Whether the set-up worked on the file `stamp` describes (whatever was written to it
    // since); with no stamp, on none.
    bool set_up_on(const std::optional<platform::FileStamp>& stamp);
    // Whether the file is as an open last found it: set up, with its tables.
    bool found_whole(const platform::FileStamp& stamp);
    void note_whole(const std::optional<platform::FileStamp>& stamp, Connection& connection);

    const platform::Environment& env_;
    const std::chrono::milliseconds busy_timeout_;
    std::shared_ptr<ConnectionPool> kept_;  // set once, before any open from another thread
    std::atomic<ChangeWaits*> change_waits_{nullptr};
    // Serialises the set-up attempts; `finished_setups_` counts those that ended, so an open that
    // waited for one can tell and take its outcome instead of waiting again.
    std::mutex setup_mutex_;
    std::atomic<std::uint64_t> finished_setups_{0};
    std::string last_setup_error_;  // guarded by setup_mutex_; empty after one that worked
    // The last set-up's pages are still in the write-ahead log; written under setup_mutex_, and
    // cleared when a database made whole takes the path.
    std::atomic<bool> setup_left_in_log_{false};
    // Held only for a moment, never while waiting for the database.
    std::mutex state_mutex_;
    // The file the set-up last worked on: another file at the path gets it again.
    bool set_up_ = false;                             // guarded by state_mutex_
    std::optional<platform::FileStamp> set_up_file_;  // guarded by state_mutex_
    // The file as it was when an open last found it set up and whole: while it stays so, an
    // open costs one look at the file's metadata and no query.
    std::optional<platform::FileStamp> whole_file_;  // guarded by state_mutex_
};

}  // namespace torlu::store
