#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/unique_fd.h"

namespace torlu::platform {

// Waits for child processes on one thread of its own, for every caller at once. A caller hands
// over a child and a time limit and gets the child's wait status once it ends, or nothing once
// the limit has passed while it still runs; the reaper then goes on watching it until it ends,
// so it never lingers as a zombie and no caller's thread waits for it.
//
// A child that runs for hours (an opener that waits for the program it started) costs no
// wake-ups: the thread sleeps in poll() on a process descriptor per child and wakes when one
// ends, when a caller's limit passes or when a child is added. Where the kernel gives no process
// descriptor, that child is looked at after naps, short while its caller waits and growing to a
// second once it has its answer.
class ChildReaper {
  public:
    using Outcome = std::expected<std::optional<int>, std::string>;

    // Opens a descriptor that turns readable once the process ends, or answers -1.
    using DescriptorOpener = int (*)(pid_t);

    ChildReaper();
    // With `open_descriptor` in place of the kernel's process descriptors: one that answers -1
    // stands for a kernel without them, or a process out of descriptors.
    explicit ChildReaper(DescriptorOpener open_descriptor);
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
    using Clock = std::chrono::steady_clock;

    struct Child {
        pid_t pid;
        UniqueFd ended;  // readable once the child has ended; empty where the kernel gives none
        Clock::time_point deadline;
        std::optional<std::promise<Outcome>> waiter;  // empty once the caller has its answer
    };

    // Starts the thread and the descriptor that wakes it, once; false when either fails.
    bool start();
    void run();
    // Looks at every child once, with `mutex_` held.
    void look_at_children();
    // How long the thread may sleep before a limit passes or a child without a process
    // descriptor is due for a look (that nap grows with each call once every such child has its
    // answer); -1 for as long as nothing happens. With `mutex_` held.
    int sleep_milliseconds();
    void wake();

    DescriptorOpener open_descriptor_;
    mutable std::mutex mutex_;
    std::vector<Child> children_;
    bool stopping_ = false;
    UniqueFd wake_;  // an eventfd: written to wake the thread
    std::chrono::milliseconds nap_{0};
    std::thread thread_;
};

}  // namespace torlu::platform
