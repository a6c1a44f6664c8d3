#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace torlu::testing {

// Pins the process's local time zone (which SQLite's 'localtime' follows) for one test.
class PinnedTimeZone {
  public:
    explicit PinnedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;
    ~PinnedTimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> previous_;
};

}  // namespace torlu::testing
