#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace torlu::testing {

// Another process using the database (torlu-database-peer-probe): `read` holds one read
// transaction open for `time` from the moment the constructor returns; `write` writes one row at
// a time for `time`, the first before the constructor returns; `poll` waits for the file to be
// made and reads it in short transactions until `time` has passed. wait() (and the destructor)
// waits until it has ended and answers whether it did its work. POSIX only.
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
