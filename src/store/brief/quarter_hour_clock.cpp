#include "store/brief/quarter_hour_clock.h"

#include <chrono>
#include <ctime>

#include "store/event_counts.h"

namespace torlu::store::brief {
namespace {

constexpr std::int64_t kHourSeconds = 3600;

// A UTC time as the local wall clock shows it, in seconds since 1970 of that wall clock.
constexpr const char* kLocalSecondsQuery =
    "SELECT CAST(strftime('%s', ?1, 'unixepoch', 'localtime') AS INTEGER)";

// SQLite converts a time of the years 1971 to 2037 with the C library's localtime_r on that very
// second, and reads the wall clock off its fields; any other time in a way of its own (and one
// that differs between its versions). Those it is asked about.
constexpr std::int64_t kFirstLibrarySecond = 31'536'000;      // 1971-01-01 00:00:00 UTC
constexpr std::int64_t kEndOfLibrarySeconds = 2'145'916'800;  // 2038-01-01 00:00:00 UTC

// The wall clock's fields as seconds since 1970 (a leap second's :60 included, as SQLite
// counts it); nothing when the library cannot convert the time.
std::optional<std::int64_t> library_local_seconds(std::int64_t utc) {
    const auto seconds = static_cast<std::time_t>(utc);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year(local.tm_year + 1900),
        std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
        std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86'400 + local.tm_hour * kHourSeconds + local.tm_min * 60 + local.tm_sec;
}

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
    const std::int64_t utc = quarter * kQuarterSeconds;
    if (utc >= kFirstLibrarySecond && utc < kEndOfLibrarySeconds) {
        cached_quarter_ = quarter;
        cached_start_ = library_local_seconds(utc);
        return cached_start_;
    }
    std::optional<std::int64_t> seconds;
    if (local_seconds_->bind(1, utc)) {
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
