#include "platform/posix/background_programs.h"

#include "platform/posix/child_process.h"

namespace torlu::platform {

void BackgroundPrograms::start(const std::vector<std::string>& argv) {
    // The spawn happens here, on the caller's thread: it reads the environment, which another
    // thread of the program may be changing; the reaper only waits.
    const auto child = spawn_quietly(argv);
    if (!child) {
        return;
    }
    std::lock_guard hold(mutex_);
    reapers_.emplace_back([pid = *child] { (void)wait_for_child(pid); });
}

void BackgroundPrograms::wait() {
    std::vector<std::thread> reapers;
    {
        std::lock_guard hold(mutex_);
        reapers.swap(reapers_);
    }
    for (std::thread& reaper : reapers) {
        reaper.join();
    }
}

}  // namespace torlu::platform
