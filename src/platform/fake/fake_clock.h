#pragma once

#include "platform/clock.h"

namespace torlu::platform {

// A clock that stands still until told to move: tests pin "now".
class FakeClock final : public Clock {
  public:
    explicit FakeClock(std::int64_t now = 1'700'000'000) : now_(now) {}
    std::int64_t now_unix() const override { return now_ < 0 ? 0 : now_; }
    std::chrono::steady_clock::time_point now_monotonic() const override {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(now_));
    }
    void set(std::int64_t now) { now_ = now; }
    void advance(std::int64_t seconds) { now_ += seconds; }

  private:
    std::int64_t now_;
};

}  // namespace torlu::platform
