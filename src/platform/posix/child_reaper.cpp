#include "platform/posix/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/os_error.h"

namespace torlu::platform {
namespace {

// Where a child has no process descriptor: naps short enough that its caller's answer follows
// the child's end closely, then, once the answer is given, growing to this long.
constexpr auto kShortNap = std::chrono::milliseconds(10);
constexpr auto kLongestNap = std::chrono::milliseconds(1000);

int milliseconds_until(std::chrono::steady_clock::time_point when,
                       std::chrono::steady_clock::time_point now) {
    if (when <= now) {
        return 0;
    }
    // Rounded up, so the thread never wakes just before the moment and sleeps again at once.
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<std::int64_t>(rest, INT32_MAX));
}

// A descriptor that turns readable once the process ends, or -1 (a kernel before 5.3 has none).
// Called by its number: the C library's declaration of it lacks C linkage for C++.
int open_process_descriptor(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

ChildReaper::ChildReaper() : ChildReaper(open_process_descriptor) {}

ChildReaper::ChildReaper(DescriptorOpener open_descriptor) : open_descriptor_(open_descriptor) {}

ChildReaper::~ChildReaper() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    for (Child& child : children_) {
        if (child.waiter) {
            child.waiter->set_value(std::nullopt);
        }
    }
}

std::optional<std::future<ChildReaper::Outcome>> ChildReaper::watch(
    pid_t pid, std::chrono::milliseconds limit) {
    std::promise<Outcome> waiter;
    auto answer = waiter.get_future();
    {
        std::lock_guard hold(mutex_);
        if (!start()) {
            return std::nullopt;
        }
        // A pid that is no child of ours still gets a descriptor: the first look answers it.
        children_.push_back(Child{.pid = pid,
                                  .ended = UniqueFd(open_descriptor_(pid)),
                                  .deadline = Clock::now() + limit,
                                  .waiter = std::move(waiter)});
        nap_ = kShortNap;
    }
    wake();
    return answer;
}

std::size_t ChildReaper::watched() const {
    std::lock_guard hold(mutex_);
    return children_.size();
}

bool ChildReaper::start() {
    if (thread_.joinable()) {
        return true;
    }
    if (!wake_) {
        wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_) {
            return false;
        }
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ChildReaper::wake() {
    const std::uint64_t one = 1;
    // A counter already at its highest value has a wake-up pending anyway.
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
}

void ChildReaper::run() {
    std::vector<pollfd> descriptors;
    std::unique_lock hold(mutex_);
    while (!stopping_) {
        look_at_children();
        const int sleep = sleep_milliseconds();
        descriptors.assign(1, pollfd{.fd = wake_.get(), .events = POLLIN, .revents = 0});
        for (const Child& child : children_) {
            if (child.ended) {
                descriptors.push_back({.fd = child.ended.get(), .events = POLLIN, .revents = 0});
            }
        }
        // Only this thread removes children, so their descriptors stay open while it sleeps.
        hold.unlock();
        ::poll(descriptors.data(), descriptors.size(), sleep);
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wake_.get(), &count, sizeof count);
        hold.lock();
    }
}

void ChildReaper::look_at_children() {
    const auto now = Clock::now();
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
}

int ChildReaper::sleep_milliseconds() {
    const auto now = Clock::now();
    int sleep = -1;
    const auto sooner = [&sleep](int milliseconds) {
        sleep = sleep < 0 ? milliseconds : std::min(sleep, milliseconds);
    };
    bool unanswered_without_descriptor = false;
    bool answered_without_descriptor = false;
    for (const Child& child : children_) {
        if (child.waiter) {
            sooner(milliseconds_until(child.deadline, now));
        }
        if (!child.ended) {
            (child.waiter ? unanswered_without_descriptor : answered_without_descriptor) = true;
        }
    }
    if (unanswered_without_descriptor) {
        sooner(static_cast<int>(kShortNap.count()));
    } else if (answered_without_descriptor) {
        nap_ = std::min(nap_ * 2, kLongestNap);
        sooner(static_cast<int>(nap_.count()));
    }
    return sleep;
}

}  // namespace torlu::platform
