#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

namespace torlu::testing {

// Another process holding the database's write lock for `hold` from the moment the constructor
// returns (torlu-write-lock-probe); the destructor waits until it has let go. POSIX only.
class WriteLockHoldingChild {
  public:
    WriteLockHoldingChild(const std::filesystem::path& probe, const std::filesystem::path& database,
                          std::chrono::milliseconds hold);
    WriteLockHoldingChild(const WriteLockHoldingChild&) = delete;
    WriteLockHoldingChild& operator=(const WriteLockHoldingChild&) = delete;
    ~WriteLockHoldingChild();

  private:
    pid_t pid_ = -1;
};

}  // namespace torlu::testing
