#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace torlu::testing {

// Another process using the database (torlu-database-peer-probe): `read` holds one read
// transaction open for `time` from the moment the constructor returns; `write` writes one row at
// a time for `time`, the first before the constructor returns; `poll` waits for the file to be
// made and reads it in short transactions until `time` has passed; `read-once-made` waits for the
// file to be made and holds one read transaction open on it for `time`; `check` reads the whole
// file (SQLite's integrity check) and `checkpoint` moves the log into the file as the sqlite3
// shell does, each with a connection of its own, `time` unused. wait() (and the destructor)
// waits until it has ended and answers whether it did its work: for `check`, whether the file is
// whole; for `checkpoint`, whether it answered 0|0|0. POSIX only.
class DatabasePeerChild {
  public:
    DatabasePeerChild(const std::filesystem::path& probe, const std::filesystem::path& database,
                      const std::string& mode, std::chrono::milliseconds time);
    DatabasePeerChild(const DatabasePeerChild&) = delete;
    DatabasePeerChild& operator=(const DatabasePeerChild&) = delete;
    ~DatabasePeerChild();

    bool wait();

  private:
    pid_t pid_ = -1;
    bool worked_ = false;
};

}  // namespace torlu::testing
