#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

namespace torlu::testing {

// Another process holding the database's write lock for `hold` from the moment the constructor
// returns (torlu-write-lock-probe); the destructor waits until it has let go. `exclusive` holds
// the database in exclusive locking mode, where it cannot even be read. POSIX only.
class WriteLockHoldingChild {
  public:
    WriteLockHoldingChild(const std::filesystem::path& probe, const std::filesystem::path& database,
                          std::chrono::milliseconds hold, bool exclusive = false);
    WriteLockHoldingChild(const WriteLockHoldingChild&) = delete;
    WriteLockHoldingChild& operator=(const WriteLockHoldingChild&) = delete;
    ~WriteLockHoldingChild();

    // Ends the holder at once (its locks go with it), without waiting out `hold`.
    void let_go();

  private:
    pid_t pid_ = -1;
};

}  // namespace torlu::testing
