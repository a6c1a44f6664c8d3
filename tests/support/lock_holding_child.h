#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace torlu::testing {

// Another holder of the credential lock, held for `hold` from the moment the constructor returns;
// the destructor waits until it has let go. On POSIX a second process takes the lock; on Windows,
// where the lock is a handle with share mode 0, a second such handle holds it as well as another
// process's would.
class LockHoldingChild {
  public:
    LockHoldingChild(const std::filesystem::path& lock_path, std::chrono::milliseconds hold);
    LockHoldingChild(const LockHoldingChild&) = delete;
    LockHoldingChild& operator=(const LockHoldingChild&) = delete;
    ~LockHoldingChild();

  private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace torlu::testing
