#pragma once

#include <cstdint>
#include <optional>

#include "store/sqlite.h"

namespace torlu::store::brief {

// The local hour of UTC quarter hours, exactly as SQLite's own date functions see it
// ('localtime'), with one conversion per quarter when quarters are asked for in order. Where
// SQLite reads the C library's local time, the library is read directly.
class QuarterHourClock {
  public:
    explicit QuarterHourClock(Connection& connection);

    bool ready() const { return local_seconds_.has_value(); }

    // The local hour every second of quarter `quarter` (UTC seconds quarter * 900 to + 899)
    // falls in; nothing when they do not share one (an offset that is not a whole number of
    // quarter hours, a change of offset within the quarter, a leap second) or cannot be read.
    // Such a quarter is counted event by event.
    std::optional<int> uniform_hour(std::int64_t quarter);

  private:
    std::optional<std::int64_t> local_start(std::int64_t quarter);

    DbResult<Statement> local_seconds_;
    std::int64_t cached_quarter_ = -1;
    std::optional<std::int64_t> cached_start_;
};

}  // namespace torlu::store::brief
