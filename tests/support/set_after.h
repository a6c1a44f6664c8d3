#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace torlu::testing {

// Sets `flag` from a thread of its own once `after` has passed: the program quitting while the
// call under test waits. The thread is joined where the returned one goes out of scope.
inline std::jthread set_after(std::atomic<bool>& flag, std::chrono::milliseconds after) {
    return std::jthread([&flag, after] {
        std::this_thread::sleep_for(after);
        flag = true;
    });
}

}  // namespace torlu::testing
