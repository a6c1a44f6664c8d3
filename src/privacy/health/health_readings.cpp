#include "privacy/health/health_readings.h"

#include <charconv>

#include "store/event_counts.h"
#include "store/self_exclusion.h"

namespace torlu::privacy {
namespace {

constexpr std::string_view kCountEvents = "SELECT COUNT(*) FROM raw_events";
constexpr std::string_view kHeartbeat =
    "SELECT value FROM sync_state WHERE key = 'collector_heartbeat_utc' LIMIT 1";
constexpr std::string_view kPauseAndThreshold =
    "SELECT capture_paused_until, brief_threshold FROM user_settings WHERE id = 1 LIMIT 1";
// The collector's and this program's own windows never count as work. Both counts are answered
// from the index of open threads by priority (idx_work_threads_open_counts), which holds exactly
// the threads these conditions allow; the unary plus keeps the planner off the snooze index,
// whose range here holds nearly every thread.
std::string open_brief_count_query() {
    return "SELECT COUNT(*) FROM work_threads WHERE status = 'open' AND priority >= ?1 AND "
           "+snoozed_until <= ?2 AND " +
           std::string(store::kOwnThreadTitlesInCounts);
}
std::string weekly_count_query() {
    return "SELECT COUNT(*) FROM work_threads WHERE status = 'open' AND ((priority >= 35.0 AND "
           "priority < ?1) OR snoozed_until > ?2) AND " +
           std::string(store::kOwnThreadTitlesInCounts);
}

// The first row of a statement, or nothing when it fails or yields none.
bool first_row(store::DbResult<store::Statement>& statement) {
    if (!statement) {
        return false;
    }
    auto row = statement->step();
    return row && *row;
}

std::int64_t count(store::Connection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    return first_row(statement) ? statement->column_int64(0).value_or(0) : 0;
}

std::uint64_t thread_count(store::Connection& connection, std::string_view sql, double threshold,
                           std::int64_t now) {
    auto statement = connection.prepare(sql);
    if (!statement || !statement->bind(1, threshold) || !statement->bind(2, now)) {
        return 0;
    }
    if (!first_row(statement)) {
        return 0;
    }
    const std::int64_t value = statement->column_int64(0).value_or(0);
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

std::int64_t heartbeat(store::Connection& connection) {
    auto statement = connection.prepare(kHeartbeat);
    if (!first_row(statement)) {
        return 0;
    }
    auto text = statement->column_text(0);
    return text ? parse_heartbeat(*text) : 0;
}

// The pause and the threshold come from one row: when it does not read whole, both keep their
// defaults.
void pause_and_threshold(store::Connection& connection, HealthReadings& readings) {
    auto statement = connection.prepare(kPauseAndThreshold);
    if (!first_row(statement)) {
        return;
    }
    auto paused_until = statement->column_int64(0);
    auto threshold = statement->column_double(1);
    if (paused_until && threshold) {
        readings.paused_until = *paused_until;
        readings.brief_threshold = *threshold;
    }
}

}  // namespace

std::int64_t parse_heartbeat(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take a second sign after the plus.
        if (!text.empty() && text.front() == '-') {
            return 0;
        }
    }
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size()) {
        return 0;
    }
    return value;
}

HealthReadings read_health_readings(store::Database& database, std::int64_t now) {
    HealthReadings readings;
    auto connection = database.open();
    if (!connection) {
        return readings;
    }
    // The maintained counts answer without a pass over the events; a database without them
    // (or one they cannot be read from) is counted directly.
    const auto counted = store::counted_events(*connection);
    readings.events_count = counted ? *counted : count(*connection, kCountEvents);
    readings.heartbeat_utc = heartbeat(*connection);
    pause_and_threshold(*connection, readings);
    readings.open_brief_count =
        thread_count(*connection, open_brief_count_query(), readings.brief_threshold, now);
    readings.weekly_count =
        thread_count(*connection, weekly_count_query(), readings.brief_threshold, now);
    return readings;
}

}  // namespace torlu::privacy
