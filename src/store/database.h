#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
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

    // A new connection with the connection pragmas. Until the schema set-up has worked once in
    // this process, an open also tries it. A set-up that cannot finish (another process holds
    // the write lock) fails the open only when the database lacks tables the commands read; the
    // failure's text ("database is locked") is then the answer.
    DbResult<Connection> open();

    // A connection to the database file as it is, for a look that must change nothing: a missing
    // file (or folder) is not made and the answer says so (`kMissingDatabaseText`), no pragma or
    // set-up runs, and the connection is closed rather than kept (a kept one trusts pages it read
    // before the file was overwritten in place) without moving the write-ahead log into the file.
    DbResult<Connection> open_existing() const;

    // From now on a finished operation's connection is kept (up to `count` of them) and the next
    // open on the same file takes it instead of opening anew: its page cache and parsed schema
    // survive. For a long-running process whose operations run on a few worker threads.
    void keep_connections(std::size_t count);

    std::vector<std::string> default_watched_folders() const;
    std::string device_name() const;

    const platform::Environment& env() const { return env_; }

  private:
    DbResult<Connection> open_new(const std::filesystem::path& path, const std::string& file_name);
    DbResult<void> ensure_schema(Connection& connection);
    DbResult<void> init_schema(Connection& connection) const;

    const platform::Environment& env_;
    const std::chrono::milliseconds busy_timeout_;
    std::shared_ptr<ConnectionPool> kept_;  // set once, before any open from another thread
    std::atomic<bool> schema_ready_{false};
    // Serialises the set-up attempts; `finished_setups_` counts those that ended, so an open that
    // waited for one can tell and take its outcome instead of waiting again.
    std::mutex setup_mutex_;
    std::atomic<std::uint64_t> finished_setups_{0};
    std::string last_setup_error_;  // guarded by setup_mutex_
};

}  // namespace torlu::store
