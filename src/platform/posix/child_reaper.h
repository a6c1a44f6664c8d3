#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace torlu::platform {

// Waits for child processes on one thread of its own, for every caller at once. A caller hands
// over a child and a time limit and gets the child's wait status once it ends, or nothing once
// the limit has passed while it still runs; the reaper then goes on watching it until it ends,
// so it never lingers as a zombie and no caller's thread waits for it.
class ChildReaper {
  public:
    using Outcome = std::expected<std::optional<int>, std::string>;

    ChildReaper() = default;
    // Stops watching: a caller still waiting hears that its child still runs; children that
    // still run are left to the system.
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // Watches `pid`, a child of this process that nobody else waits for. Nothing when the
    // reaper's thread cannot be started: the caller then still owns the child.
    std::optional<std::future<Outcome>> watch(pid_t pid, std::chrono::milliseconds limit);

    // How many children it still watches, those past their limit included.
    std::size_t watched() const;

  private:
    struct Child {
        pid_t pid;
        std::chrono::steady_clock::time_point deadline;
        std::optional<std::promise<Outcome>> waiter;  // empty once the caller has its answer
    };

    void run();
    // Looks at every child once, with `mutex_` held; true while any remains.
    bool look_at_children();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Child> children_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace torlu::platform
