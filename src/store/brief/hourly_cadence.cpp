#include <algorithm>
#include <array>

#include "store/brief/brief_parts.h"

namespace torlu::store::brief {
namespace {

struct HourSlot {
    int hour;
    const char* label;
};

// Office hours only: activity at night is never shown and does not set the scale.
constexpr std::array<HourSlot, 12> kSlots{{{8, "8a"},
                                           {9, "9a"},
                                           {10, "10a"},
                                           {11, "11a"},
                                           {12, "12p"},
                                           {13, "1p"},
                                           {14, "2p"},
                                           {15, "3p"},
                                           {16, "4p"},
                                           {17, "5p"},
                                           {18, "6p"},
                                           {19, "7p"}}};

constexpr double kActiveFloor = 0.18;
constexpr double kIdleFloor = 0.08;
constexpr double kPeakIntensity = 0.65;

// The local hour of one stored time, exactly as SQLite's own date functions see it (NULL, and so
// unreadable, for times outside their range).
constexpr const char* kLocalHourQuery =
    "SELECT CAST(strftime('%H', ?1, 'unixepoch', 'localtime') AS INTEGER)";

// Every time zone offset in use is a whole number of quarter hours, and changes only on a
// quarter-hour boundary, so all times of one UTC quarter hour share their local hour.
constexpr std::int64_t kQuarterHour = 900;
// The last second SQLite's date functions accept (9999-12-31 23:59:59 UTC).
constexpr std::int64_t kLastDateSecond = 253'402'300'799;

// Counting the whole history per local hour is one pass over the time index: runs of one
// quarter hour are counted in order, and the local hour is worked out once per quarter instead
// of once per event. Times outside the quick path (text, fractions, before 1970, beyond the date
// range) are rare and are converted one by one with the same expression.
class LocalHourCounter {
  public:
    LocalHourCounter(Connection& connection, std::map<int, std::uint64_t>& counts)
        : hour_of_(connection.prepare(kLocalHourQuery)), counts_(counts) {}

    bool ready() const { return hour_of_.has_value(); }

    void add(const Statement& row) {
        if (row.column_type(0) == SQLITE_INTEGER) {
            const std::int64_t ts = sqlite3_column_int64(row.handle(), 0);
            if (ts >= 0 && ts <= kLastDateSecond) {
                add_quick(ts / kQuarterHour);
                return;
            }
        }
        flush();
        sqlite3_bind_value(hour_of_->handle(), 1, sqlite3_column_value(row.handle(), 0));
        count_hour_of_bound(1);
    }

    void flush() {
        if (run_length_ == 0) {
            return;
        }
        (void)hour_of_->bind(1, run_quarter_ * kQuarterHour);
        count_hour_of_bound(run_length_);
        run_length_ = 0;
    }

  private:
    void add_quick(std::int64_t quarter) {
        if (run_length_ > 0 && quarter != run_quarter_) {
            flush();
        }
        run_quarter_ = quarter;
        ++run_length_;
    }

    void count_hour_of_bound(std::uint64_t events) {
        auto row = hour_of_->step();
        if (row && *row) {
            if (auto hour = hour_of_->column_int64(0); hour && *hour >= 0 && *hour < 24) {
                counts_[static_cast<int>(*hour)] += events;
            }
        }
        (void)hour_of_->reset();
    }

    DbResult<Statement> hour_of_;
    std::map<int, std::uint64_t>& counts_;
    std::int64_t run_quarter_ = 0;
    std::uint64_t run_length_ = 0;
};

std::uint64_t count_at(const std::map<int, std::uint64_t>& counts, int hour) {
    const auto found = counts.find(hour);
    return found == counts.end() ? 0 : found->second;
}

}  // namespace

std::map<int, std::uint64_t> events_per_local_hour(Context& context) {
    std::map<int, std::uint64_t> counts;
    auto connection = context.database.open();
    if (!connection) {
        return counts;
    }
    // In time order, so that each quarter hour is one run.
    auto times = connection->prepare("SELECT ts_utc FROM raw_events ORDER BY ts_utc");
    LocalHourCounter counter(*connection, counts);
    if (!times || !counter.ready()) {
        return counts;
    }
    while (true) {
        auto row = times->step();
        if (!row || !*row) {
            break;
        }
        counter.add(*times);
    }
    counter.flush();
    return counts;
}

std::vector<HourCadence> build_hourly_activity_bars(const std::map<int, std::uint64_t>& counts) {
    std::uint64_t max = 0;
    for (const HourSlot& slot : kSlots) {
        max = std::max(max, count_at(counts, slot.hour));
    }
    max = std::max<std::uint64_t>(max, 1);

    std::vector<HourCadence> bars;
    bars.reserve(kSlots.size());
    for (const HourSlot& slot : kSlots) {
        const std::uint64_t events = count_at(counts, slot.hour);
        const double share = static_cast<double>(events) / static_cast<double>(max);
        const double intensity = std::max(share, events > 0 ? kActiveFloor : kIdleFloor);
        bars.push_back(HourCadence{.hourLabel = slot.label,
                                   .events = events,
                                   .intensity = intensity,
                                   .isPeak = events > 0 && intensity >= kPeakIntensity});
    }
    return bars;
}

}  // namespace torlu::store::brief
