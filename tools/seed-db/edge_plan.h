#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "event_plan.h"
#include "seeder.h"

namespace torlu::seeder {

// One `thread_edges` row: two events of the same thread, the earlier one first (positions in
// capture order).
struct EdgePlan {
    std::uint32_t thread = 0;
    std::uint32_t from_event = 0;
    std::uint32_t to_event = 0;
    std::string_view signal_type;
    double weight = 0;
};

// `options.edges` links between events of the same thread, mostly between neighbours in time.
// Busy threads get more links, as the collector's grouping gives them.
std::vector<EdgePlan> plan_edges(const SeedOptions& options, std::span<const EventSlot> events,
                                 std::size_t thread_count);

}  // namespace torlu::seeder
