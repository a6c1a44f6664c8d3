#include "platform/posix/child_reaper.h"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>

#include "platform/os_error.h"

namespace torlu::platform {
namespace {

// Short naps keep each answer close to its child's end without a SIGCHLD handler, which would
// be the whole process's.
constexpr auto kReaperNap = std::chrono::milliseconds(10);

}  // namespace

ChildReaper::~ChildReaper() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
        for (Child& child : children_) {
            if (child.waiter) {
                child.waiter->set_value(std::nullopt);
            }
        }
        children_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<std::future<ChildReaper::Outcome>> ChildReaper::watch(
    pid_t pid, std::chrono::milliseconds limit) {
    std::promise<Outcome> waiter;
    auto answer = waiter.get_future();
    std::lock_guard hold(mutex_);
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
    children_.push_back(Child{.pid = pid,
                              .deadline = std::chrono::steady_clock::now() + limit,
                              .waiter = std::move(waiter)});
    changed_.notify_all();
    return answer;
}

std::size_t ChildReaper::watched() const {
    std::lock_guard hold(mutex_);
    return children_.size();
}

void ChildReaper::run() {
    std::unique_lock hold(mutex_);
    while (!stopping_) {
        if (look_at_children()) {
            changed_.wait_for(hold, kReaperNap);
        } else {
            changed_.wait(hold, [this] { return stopping_ || !children_.empty(); });
        }
    }
}

bool ChildReaper::look_at_children() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(children_, [&](Child& child) {
        int status = 0;
        pid_t ended = ::waitpid(child.pid, &status, WNOHANG);
        while (ended < 0 && errno == EINTR) {
            ended = ::waitpid(child.pid, &status, WNOHANG);
        }
        if (ended == child.pid || ended < 0) {
            if (child.waiter) {
                child.waiter->set_value(ended == child.pid
                                            ? Outcome(status)
                                            : Outcome(std::unexpected(last_os_error_text())));
            }
            return true;
        }
        if (child.waiter && now >= child.deadline) {
            child.waiter->set_value(std::nullopt);
            child.waiter.reset();
        }
        return false;
    });
    return !children_.empty();
}

}  // namespace torlu::platform
