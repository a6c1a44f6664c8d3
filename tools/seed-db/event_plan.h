#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "seeder.h"
#include "thread_plan.h"

namespace torlu::seeder {

// The capture sources a fixture records. The views single out the browser, file and clipboard
// sources and treat every other one as a window event.
enum class EventKind : std::uint8_t { active_window, accessibility, browser, file, clipboard };

inline constexpr EventKind kAllEventKinds[] = {EventKind::active_window, EventKind::accessibility,
                                               EventKind::browser, EventKind::file,
                                               EventKind::clipboard};

// The `source_hook` text the collector writes for the kind.
std::string_view source_hook(EventKind kind);

// Everything decided about an event before its texts are made; cheap enough to hold a million.
struct EventSlot {
    std::int64_t ts = 0;
    std::uint32_t thread = 0;  // index into the thread plans
    std::uint32_t stream = 0;  // the event's own random stream, fixed before sorting
    EventKind kind = EventKind::active_window;
};

// `options.events` slots in capture order (oldest first), `options.clipboard` of them clipboard
// transfers, each belonging to one thread and lying within that thread's active span.
std::vector<EventSlot> plan_events(const SeedOptions& options, std::span<const ThreadPlan> threads);

}  // namespace torlu::seeder
