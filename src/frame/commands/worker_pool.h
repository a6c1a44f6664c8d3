#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torlu::commands {

// Starts a thread running `work`, or says why none could start: the system may be out of
// threads, or of memory for a thread's stack.
using ThreadStarter =
    std::function<std::expected<std::thread, std::string>(std::function<void()> work)>;

std::expected<std::thread, std::string> start_system_thread(std::function<void()> work);

// A few threads for work that must not hold the UI thread (the sign-in commands wait on the
// browser, the cloud service and the credentials lock). Threads start as work arrives, up to
// `max_threads`; the destructor lets running work finish, abandons work not yet started and
// joins every thread. Work that needs a new thread when none can start is refused, not queued.
// Once the pool is closed (by `close` or the destructor) no work starts any more: what is queued
// and what comes later is abandoned at once.
class WorkerPool {
  public:
    struct Task {
        std::function<void()> run;
        // Called instead of `run` when the pool shuts down before the task started.
        std::function<void()> abandon;
    };

    explicit WorkerPool(std::size_t max_threads, ThreadStarter start_thread = start_system_thread);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `task` for a thread. When no thread is free for it and none can start, the task
    // is dropped unrun and the reason answered, for the caller to answer its own caller with.
    [[nodiscard]] std::expected<void, std::string> submit(Task task);

    // Abandons the work not yet started, on the calling thread, and from now on every task
    // submitted; the running work goes on. So whoever waits for queued work hears at once, not
    // after the running work has ended.
    void close();

  private:
    void work();

    const std::size_t max_threads_;
    const ThreadStarter start_thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace torlu::commands
