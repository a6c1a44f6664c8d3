#include "frame/commands/worker_pool.h"

#include <new>
#include <system_error>

namespace torlu::commands {

std::expected<std::thread, std::string> start_system_thread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("not enough memory to start a thread"));
    }
}

WorkerPool::WorkerPool(std::size_t max_threads, ThreadStarter start_thread)
    : max_threads_(max_threads), start_thread_(std::move(start_thread)) {
    // Room for every thread from the start, so that keeping a thread that started never fails.
    threads_.reserve(max_threads_);
}

WorkerPool::~WorkerPool() {
    close();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::close() {
    std::deque<Task> abandoned;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
        abandoned.swap(queue_);
    }
    wake_.notify_all();
    for (auto& task : abandoned) {
        task.abandon();
    }
}

std::expected<void, std::string> WorkerPool::submit(Task task) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (stopping_) {
        hold.unlock();
        task.abandon();
        return {};
    }
    try {
        queue_.push_back(std::move(task));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("not enough memory to queue the work"));
    }
    // An idle thread that has not woken yet is already spoken for by the work queued before
    // this one; without the count a second sign-in would wait behind a first one that holds its
    // thread for a slow network call.
    if (queue_.size() > idle_ && threads_.size() < max_threads_) {
        auto started = start_thread_([this] { work(); });
        if (!started) {
            // Still ours: the lock has been held since it went in.
            queue_.pop_back();
            return std::unexpected(std::move(started.error()));
        }
        threads_.push_back(std::move(*started));
    }
    hold.unlock();
    wake_.notify_one();
    return {};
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
