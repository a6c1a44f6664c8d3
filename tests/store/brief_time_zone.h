#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace torlu::testing {

// POSIX zone texts ("TST-3", "IST-5:30"), which the Windows C run time reads the same way.
inline void set_time_zone_variable(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
        ::setenv("TZ", zone, 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
#endif
}

// Pins the process's local time zone (which SQLite's 'localtime' follows) for one test.
class PinnedTimeZone {
  public:
    explicit PinnedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        set_time_zone_variable(zone);
    }
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;
    ~PinnedTimeZone() { set_time_zone_variable(previous_ ? previous_->c_str() : nullptr); }

  private:
    std::optional<std::string> previous_;
};

}  // namespace torlu::testing
