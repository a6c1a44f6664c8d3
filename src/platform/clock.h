#pragma once

#include <chrono>
#include <cstdint>

namespace torlu::platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Whole Unix seconds; a clock set before 1970 reads as 0.
    virtual std::int64_t now_unix() const = 0;
    virtual std::chrono::steady_clock::time_point now_monotonic() const = 0;
};

}  // namespace torlu::platform
