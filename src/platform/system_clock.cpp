/*
 * Implements the clock with the standard library. Wall time comes as whole Unix seconds, and a
 * time before 1970 reads as 0; monotonic time comes from steady_clock.
 */
#include "platform/system_clock.h"

namespace torlu::platform {

std::int64_t SystemClock::now_unix() const {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    // Clamped so a system clock set before 1970 never yields negative seconds.
    return seconds < 0 ? 0 : seconds;
}

std::chrono::steady_clock::time_point SystemClock::now_monotonic() const {
    return std::chrono::steady_clock::now();
}

}  // namespace torlu::platform
