#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace torlu::testing {

// Another holder of a lock file (the credential lock, the policy lock). On POSIX a second process
// takes the lock; on Windows, where the lock is a handle with share mode 0, a second such handle
// holds it as well as another process's would. Either way the constructor waits while the lock is
// held already, and returns once it holds it.
//
// Without a duration the lock is held until the test calls release() (or the holder is
// dropped), so a test that must see a bounded wait give up never races the machine's speed.
// With a duration the holder lets go by itself once `hold` has passed since the constructor
// returned, or earlier at release(). Either way release() and the destructor return only once the
// lock is free.
class LockHoldingChild {
  public:
    explicit LockHoldingChild(const std::filesystem::path& lock_path);
    LockHoldingChild(const std::filesystem::path& lock_path, std::chrono::milliseconds hold);
    LockHoldingChild(const LockHoldingChild&) = delete;
    LockHoldingChild& operator=(const LockHoldingChild&) = delete;
    ~LockHoldingChild();

    // Lets go now and waits until the lock is free; later calls do nothing.
    void release();

  private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace torlu::testing
