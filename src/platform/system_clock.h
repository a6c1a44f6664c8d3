/*
 * Declares the clock that reads the standard library's system and steady clocks.
 */
#pragma once

#include "platform/clock.h"

namespace torlu::platform {

class SystemClock final : public Clock {
  public:
    std::int64_t now_unix() const override;
    std::chrono::steady_clock::time_point now_monotonic() const override;
};

}  // namespace torlu::platform
