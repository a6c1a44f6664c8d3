#pragma once

#include <cstdint>
#include <string>

#include "event_plan.h"
#include "thread_plan.h"

namespace torlu::seeder {

// One `raw_events` row as the collector would write it.
struct EventRow {
    std::string event_id;
    std::int64_t ts_utc = 0;
    std::string source_hook;
    std::string app_name;
    std::string window_title;
    std::string entity_token;
    std::string payload_json;
};

// The texts of the event at `position` (its place in capture order), made from its own random
// stream so the result does not depend on which other events were rendered. File paths are
// written in `paths`' style.
EventRow render_event(std::uint64_t seed, std::size_t position, const EventSlot& slot,
                      const ThreadPlan& thread, const PathStyle& paths);

}  // namespace torlu::seeder
