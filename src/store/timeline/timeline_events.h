#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace torlu::store::timeline {

// One recorded event as the time line reads it.
struct TimelineEvent {
    std::int64_t ts_utc = 0;
    std::string time_label;  // local "HH:MM"
    std::string source_hook;
    std::string app_name;
    std::string window_title;
    std::string payload_json;
};

// The newest events, the application's own windows left out, oldest first. Any database failure
// gives the events read so far.
std::vector<TimelineEvent> newest_events(Connection& connection);

// A run of consecutive events: [begin, begin + size).
struct Run {
    std::size_t begin = 0;
    std::size_t size = 0;
};

// Cuts `count` events into min(count, 8) consecutive runs whose sizes differ by at most one, the
// longer runs first, so every event lands in a run.
std::vector<Run> split_into_runs(std::size_t count);

}  // namespace torlu::store::timeline
