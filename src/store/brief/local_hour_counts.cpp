#include <cmath>
#include <limits>

#include "store/brief/brief_parts.h"
#include "store/brief/quarter_hour_clock.h"
#include "store/event_counts.h"

namespace torlu::store::brief {
namespace {

using HourCounts = std::map<int, std::uint64_t>;

// The local hour of one stored time, exactly as SQLite's own date functions see it (NULL, and so
// unreadable, for times outside their range).
constexpr const char* kLocalHourQuery =
    "SELECT CAST(strftime('%H', ?1, 'unixepoch', 'localtime') AS INTEGER)";

// Events of one time range counted by the local hour of each, through the time index.
constexpr const char* kHoursBetween =
    "SELECT CAST(strftime('%H', ts_utc, 'unixepoch', 'localtime') AS INTEGER) AS hour, COUNT(*) "
    "FROM raw_events WHERE ts_utc >= ?1 AND ts_utc < ?2 GROUP BY hour";
// From a time on, text and blobs included (they sort after every number).
constexpr const char* kHoursFrom =
    "SELECT CAST(strftime('%H', ts_utc, 'unixepoch', 'localtime') AS INTEGER) AS hour, COUNT(*) "
    "FROM raw_events WHERE ts_utc >= ?1 GROUP BY hour";

void add_hour(HourCounts& counts, std::optional<std::int64_t> hour, std::uint64_t events) {
    if (hour && *hour >= 0 && *hour < 24) {
        counts[static_cast<int>(*hour)] += events;
    }
}

// Adds the rows of one of the per-event statements above; false when it cannot be read.
template <typename Lower, typename... Upper>
bool add_each_event(Connection& connection, const char* sql, HourCounts& counts, Lower lower,
                    Upper... upper) {
    auto statement = connection.prepare(sql);
    if (!statement || !statement->bind(1, lower)) {
        return false;
    }
    if constexpr (sizeof...(upper) == 1) {
        if (!statement->bind(2, upper...)) {
            return false;
        }
    }
    auto walked = for_each_row(*statement, [&](const Statement& row) {
        const auto events = row.column_int64(1).value_or(0);
        if (!row.is_null(0) && events > 0) {
            add_hour(counts, row.column_int64(0).value_or(-1), static_cast<std::uint64_t>(events));
        }
    });
    return walked.has_value();
}

// From the maintained counts: a quarter whose seconds share a local hour adds its count there;
// any other quarter, one with fractional times, and the times outside the date range are
// counted event by event. Nothing when the table is missing or cannot be read.
std::optional<HourCounts> count_from_quarters(Connection& connection) {
    auto quarters = prepare_quarter_counts(connection);
    QuarterHourClock clock(connection);
    if (!quarters || !clock.ready()) {
        return std::nullopt;
    }
    HourCounts counts;
    bool read = true;
    auto walked = for_each_row(*quarters, [&](const Statement& row) {
        auto quarter = row.column_int64(0);
        auto events = row.column_int64(1);
        auto fractional = row.column_int64(2);
        if (!quarter || !events || !fractional) {
            read = false;
        } else if (*quarter == kOutOfRangeQuarter) {
            read = add_each_event(connection, kHoursBetween, counts,
                                  -std::numeric_limits<double>::infinity(), std::int64_t{0}) &&
                   add_each_event(connection, kHoursFrom, counts, kEndOfDates);
        } else if (const auto hour = clock.uniform_hour(*quarter); hour && *fractional == 0) {
            counts[*hour] += static_cast<std::uint64_t>(*events);
        } else {
            read = add_each_event(connection, kHoursBetween, counts, *quarter * kQuarterSeconds,
                                  (*quarter + 1) * kQuarterSeconds);
        }
        return read ? NextRow::read : NextRow::stop;
    });
    // Counts that could not all be read are no counts: the caller counts event by event.
    if (!walked || !read) {
        return std::nullopt;
    }
    return counts;
}

// Without the counts: one pass over the time index in time order. A run of one quarter hour
// whose seconds share a local hour is converted once; every other time (in other quarters,
// text, fractions, before 1970, beyond the date range) is converted on its own.
class EveryEventCounter {
  public:
    EveryEventCounter(Connection& connection, HourCounts& counts)
        : hour_of_(connection.prepare(kLocalHourQuery)), clock_(connection), counts_(counts) {}

    bool ready() const { return hour_of_.has_value() && clock_.ready(); }

    void add(const Statement& row) {
        if (row.column_type(0) == SQLITE_INTEGER) {
            const std::int64_t ts = sqlite3_column_int64(row.handle(), 0);
            if (ts >= 0 && ts < kEndOfDates && add_to_run(ts / kQuarterSeconds)) {
                return;
            }
        }
        sqlite3_bind_value(hour_of_->handle(), 1, sqlite3_column_value(row.handle(), 0));
        count_hour_of_bound(1);
    }

    void flush() {
        if (run_length_ > 0 && run_hour_) {
            counts_[*run_hour_] += run_length_;
        }
        run_length_ = 0;
    }

  private:
    // False when the quarter's events must be converted one by one.
    bool add_to_run(std::int64_t quarter) {
        if (quarter != run_quarter_) {
            flush();
            run_quarter_ = quarter;
            run_hour_ = clock_.uniform_hour(quarter);
        }
        if (!run_hour_) {
            return false;
        }
        ++run_length_;
        return true;
    }

    void count_hour_of_bound(std::uint64_t events) {
        auto row = hour_of_->step();
        if (row && *row && !hour_of_->is_null(0)) {
            add_hour(counts_, hour_of_->column_int64(0).value_or(-1), events);
        }
        (void)hour_of_->reset();
    }

    DbResult<Statement> hour_of_;
    QuarterHourClock clock_;
    HourCounts& counts_;
    std::int64_t run_quarter_ = -1;  // none yet: quarters here are never negative
    std::optional<int> run_hour_;
    std::uint64_t run_length_ = 0;
};

HourCounts count_every_event(Connection& connection) {
    HourCounts counts;
    // In time order, so that each quarter hour is one run.
    auto times = connection.prepare("SELECT ts_utc FROM raw_events ORDER BY ts_utc");
    EveryEventCounter counter(connection, counts);
    if (!times || !counter.ready()) {
        return counts;
    }
    auto walked = for_each_row(*times, [&](const Statement& row) { counter.add(row); });
    // Bars from part of the history would misstate the busy hours: a failed query shows none.
    if (!walked) {
        return {};
    }
    counter.flush();
    return counts;
}

}  // namespace

std::map<int, std::uint64_t> events_per_local_hour(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return {};
    }
    if (auto counted = count_from_quarters(*connection)) {
        return *counted;
    }
    return count_every_event(*connection);
}

}  // namespace torlu::store::brief
