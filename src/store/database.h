#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "store/sqlite.h"

namespace torlu::store {

// Where the application keeps its data and how every operation gets its own connection.
// One instance per process: it carries the guard that runs the schema set-up once.
class Database {
  public:
    explicit Database(const platform::Environment& env) : env_(env) {}

    // The data folder: $LOCALAPPDATA/OrvaneTorlu when set, else the XDG data home's OrvaneTorlu.
    std::filesystem::path app_data_dir() const;
    // ORVANE_TORLU_DB when set and not empty, else torlu.db in the data folder.
    std::filesystem::path database_path() const;
    // The folder of the database file (the cloud account's files live there).
    std::filesystem::path database_folder() const;

    // A new connection with the connection pragmas; the first successful one of the process also
    // creates and migrates the schema.
    DbResult<Connection> open();

    std::vector<std::string> default_watched_folders() const;
    std::string device_name() const;

    const platform::Environment& env() const { return env_; }

  private:
    DbResult<void> init_schema(Connection& connection) const;

    const platform::Environment& env_;
    std::mutex init_mutex_;
    bool schema_ready_ = false;
};

}  // namespace torlu::store
