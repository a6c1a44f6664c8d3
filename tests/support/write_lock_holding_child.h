#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

namespace torlu::testing {

// How the other process holds the database: its write lock alone (readers go on), or in
// exclusive locking mode, which keeps every other connection out.
enum class DatabaseHold { write_lock, exclusive };

// Another process holding the database's write lock for `hold` from the moment the constructor
// returns (torlu-write-lock-probe); the destructor waits until it has let go. POSIX only.
class WriteLockHoldingChild {
  public:
    WriteLockHoldingChild(const std::filesystem::path& probe, const std::filesystem::path& database,
                          std::chrono::milliseconds hold,
                          DatabaseHold how = DatabaseHold::write_lock);
    WriteLockHoldingChild(const WriteLockHoldingChild&) = delete;
    WriteLockHoldingChild& operator=(const WriteLockHoldingChild&) = delete;
    ~WriteLockHoldingChild();

    // Ends the holder at once (its locks go with it), without waiting out `hold`.
    void let_go();

  private:
    pid_t pid_ = -1;
};

}  // namespace torlu::testing
