#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace torlu::commands {

// A few threads for work that must not hold the UI thread (the sign-in commands wait on the
// browser, the cloud service and the credentials lock). Threads start as work arrives, up to
// `max_threads`; the destructor lets running work finish, abandons work not yet started and
// joins every thread.
class WorkerPool {
  public:
    struct Task {
        std::function<void()> run;
        // Called instead of `run` when the pool shuts down before the task started.
        std::function<void()> abandon;
    };

    explicit WorkerPool(std::size_t max_threads) : max_threads_(max_threads) {}
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(Task task);

  private:
    void work();

    const std::size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace torlu::commands
