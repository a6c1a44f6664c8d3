#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torlu::platform {

// Programs whose outcome nobody waits for, started without holding up the caller. Each one is
// reaped on a thread of its own as soon as it ends, so none lingers as a zombie; `wait` and the
// destructor wait until every program started so far has ended, so what they do is done before
// the owner goes.
class BackgroundPrograms {
  public:
    BackgroundPrograms() = default;
    BackgroundPrograms(const BackgroundPrograms&) = delete;
    BackgroundPrograms& operator=(const BackgroundPrograms&) = delete;
    ~BackgroundPrograms() { wait(); }

    // Starts `argv` as `run_program_quietly` does and returns at once. A program that cannot be
    // started is forgotten, as there.
    void start(const std::vector<std::string>& argv);
    void wait();

  private:
    std::mutex mutex_;
    std::vector<std::thread> reapers_;
};

}  // namespace torlu::platform
