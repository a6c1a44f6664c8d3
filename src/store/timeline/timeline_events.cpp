#include "store/timeline/timeline_events.h"

#include <algorithm>

#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"
#include "store/self_exclusion.h"

namespace torlu::store::timeline {
namespace {

constexpr std::size_t kMaxRuns = 8;

std::string event_query() {
    return "SELECT ts_utc, strftime('%H:%M', ts_utc, 'unixepoch', 'localtime'), source_hook, "
           "app_name, window_title, payload_json FROM raw_events WHERE " +
           std::string(kOwnTimelineEvents) + " ORDER BY ts_utc DESC LIMIT 600";
}

std::optional<TimelineEvent> read_event(const Statement& statement) {
    auto ts_utc = statement.column_int64(0);
    auto texts = read_event_texts<5>(statement, 1);
    if (!ts_utc || !texts) {
        return std::nullopt;
    }
    auto& [time_label, source_hook, app_name, window_title, payload_json] = *texts;
    return TimelineEvent{*ts_utc,
                         std::move(time_label),
                         std::move(source_hook),
                         std::move(app_name),
                         std::move(window_title),
                         std::move(payload_json)};
}

// The query's patterns fold ASCII only; this catches the application's own windows in any case.
bool is_own_window(const TimelineEvent& event) {
    return is_self_text(event.app_name) || is_self_text(event.window_title);
}

DbResult<std::vector<TimelineEvent>> collect_timeline_rows(Statement& statement) {
    std::vector<TimelineEvent> events;
    auto walked = for_each_row(statement, [&](const Statement& row) {
        auto event = read_event(row);
        if (event && !is_own_window(*event)) {
            events.push_back(std::move(*event));
        }
    });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return events;
}

}  // namespace

std::vector<TimelineEvent> newest_events(Connection& connection) {
    auto statement = connection.prepare(event_query());
    if (!statement) {
        return {};
    }
    // The runs are cut from the newest events counted back: a query that fails halfway would
    // cut them from the wrong events, so it shows none, as one that fails at once.
    auto events = collect_timeline_rows(*statement);
    if (!events) {
        return {};
    }
    std::reverse(events->begin(), events->end());
    return std::move(*events);
}

std::vector<Run> split_into_runs(std::size_t count) {
    const std::size_t runs = std::min(count, kMaxRuns);
    std::vector<Run> result;
    result.reserve(runs);
    std::size_t begin = 0;
    for (std::size_t index = 0; index < runs; ++index) {
        const std::size_t size = count / runs + (index < count % runs ? 1 : 0);
        result.push_back(Run{begin, size});
        begin += size;
    }
    return result;
}

}  // namespace torlu::store::timeline
