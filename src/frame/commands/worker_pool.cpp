#include "frame/commands/worker_pool.h"

namespace torlu::commands {

WorkerPool::~WorkerPool() {
    std::deque<Task> abandoned;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
        abandoned.swap(queue_);
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
    for (auto& task : abandoned) {
        task.abandon();
    }
}

void WorkerPool::submit(Task task) {
    std::unique_lock<std::mutex> hold(mutex_);
    queue_.push_back(std::move(task));
    // An idle thread that has not woken yet is already spoken for by the work queued before
    // this one; without the count a second sign-in would wait behind a first one that holds its
    // thread for a slow network call.
    if (queue_.size() > idle_ && threads_.size() < max_threads_) {
        threads_.emplace_back([this] { work(); });
    }
    hold.unlock();
    wake_.notify_one();
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (true) {
        ++idle_;
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_) {
            return;
        }
        Task task = std::move(queue_.front());
        queue_.pop_front();
        hold.unlock();
        task.run();
        hold.lock();
    }
}

}  // namespace torlu::commands
