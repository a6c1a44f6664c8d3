#include "store/brief/quarter_hour_clock.h"

#include "store/event_counts.h"

namespace torlu::store::brief {
namespace {

constexpr std::int64_t kHourSeconds = 3600;

// A UTC time as the local wall clock shows it, in seconds since 1970 of that wall clock.
constexpr const char* kLocalSecondsQuery =
    "SELECT CAST(strftime('%s', ?1, 'unixepoch', 'localtime') AS INTEGER)";

int hour_of_day(std::int64_t local_seconds) {
    std::int64_t hours = local_seconds / kHourSeconds;
    if (local_seconds % kHourSeconds < 0) {
        --hours;
    }
    const std::int64_t hour = hours % 24;
    return static_cast<int>(hour < 0 ? hour + 24 : hour);
}

}  // namespace

QuarterHourClock::QuarterHourClock(Connection& connection)
    : local_seconds_(connection.prepare(kLocalSecondsQuery)) {}

std::optional<std::int64_t> QuarterHourClock::local_start(std::int64_t quarter) {
    if (quarter == cached_quarter_) {
        return cached_start_;
    }
    std::optional<std::int64_t> seconds;
    if (local_seconds_->bind(1, quarter * kQuarterSeconds)) {
        auto row = local_seconds_->step();
        if (row && *row && !local_seconds_->is_null(0)) {
            if (auto value = local_seconds_->column_int64(0)) {
                seconds = *value;
            }
        }
    }
    (void)local_seconds_->reset();
    cached_quarter_ = quarter;
    cached_start_ = seconds;
    return seconds;
}

std::optional<int> QuarterHourClock::uniform_hour(std::int64_t quarter) {
    if (quarter < 0 || quarter >= kEndOfDates / kQuarterSeconds) {
        return std::nullopt;
    }
    const auto start = local_start(quarter);
    // Asked in order, the next quarter's start is the following call's own start.
    const auto next = local_start(quarter + 1);
    // The wall clock ran on evenly to the next quarter: no change of offset in between, so the
    // quarter's last second reads start + 899.
    if (!start || !next || *next - *start != kQuarterSeconds) {
        return std::nullopt;
    }
    const int first = hour_of_day(*start);
    if (hour_of_day(*start + kQuarterSeconds - 1) != first) {
        return std::nullopt;
    }
    return first;
}

}  // namespace torlu::store::brief
