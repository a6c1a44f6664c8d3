/*
 * Plans the `thread_edges` rows from the planned events. Events are first grouped by thread into
 * flat arrays. Edges are then drawn from a random stream fixed by the seed, so the same seed and
 * events give the same edges. Each edge picks a random event, pairs it with a nearby event of the
 * same thread by rank, and chooses a signal type from the kinds of the two events and a rounded
 * weight.
 */
#include "edge_plan.h"

#include <algorithm>
#include <cmath>

#include "random.h"

namespace torlu::seeder {
namespace {

constexpr std::uint64_t kEdgeStream = 0x6564676500000000ULL;  // "edge"
// If all eight draws land in threads with fewer than two events, the last event drawn is paired
// with itself.
constexpr int kAttemptsForLoneEvents = 8;

// The events of every thread in capture order, as one flat list with offsets (a million events
// would otherwise mean thousands of small vectors).
struct ThreadEvents {
    // Sized to `thread_count + 1`, so the last thread's group also has an end.
    std::vector<std::uint32_t> offsets;  // thread t owns positions [offsets[t], offsets[t + 1])
    std::vector<std::uint32_t> events;   // event positions, grouped by thread
    std::vector<std::uint32_t> rank;     // an event's place within its thread's group
};

// A counting sort by thread. For events on threads [1, 0, 1] the counts give offsets [0, 1, 3],
// the grouped events are [1, 0, 2] and the ranks are [0, 0, 1]. Each event's thread must be below
// `thread_count`. Because input positions follow capture order, ranks follow time within each
// thread.
ThreadEvents group_by_thread(std::span<const EventSlot> events, std::size_t thread_count) {
    ThreadEvents grouped;
    grouped.offsets.assign(thread_count + 1, 0);
    for (const auto& event : events) {
        ++grouped.offsets[event.thread + 1];
    }
    for (std::size_t t = 0; t < thread_count; ++t) {
        grouped.offsets[t + 1] += grouped.offsets[t];
    }
    grouped.events.resize(events.size());
    grouped.rank.resize(events.size());
    // The next free slot of each thread, starting at its offset.
    std::vector<std::uint32_t> filled(grouped.offsets.begin(), grouped.offsets.end() - 1);
    for (std::uint32_t position = 0; position < events.size(); ++position) {
        const std::uint32_t thread = events[position].thread;
        grouped.rank[position] = filled[thread] - grouped.offsets[thread];
        grouped.events[filled[thread]++] = position;
    }
    return grouped;
}

// The checks run in a fixed order: browser to browser, then any file end, then any clipboard end.
// A browser-to-file edge is therefore `file_lineage`. Only the last case draws from `random`.
std::string_view signal_for(Random& random, EventKind from, EventKind to) {
    if (from == EventKind::browser && to == EventKind::browser) {
        return "url_continuity";
    }
    if (from == EventKind::file || to == EventKind::file) {
        return "file_lineage";
    }
    if (from == EventKind::clipboard || to == EventKind::clipboard) {
        return "clipboard_flow";
    }
    static constexpr std::string_view kWindowSignals[] = {"temporal_adjacency", "same_window",
                                                          "shared_entity"};
    return kWindowSignals[random.below(std::size(kWindowSignals))];
}

}  // namespace

std::vector<EdgePlan> plan_edges(const SeedOptions& options, std::span<const EventSlot> events,
                                 std::size_t thread_count) {
    std::vector<EdgePlan> edges;
    if (options.edges == 0 || events.empty()) {
        return edges;
    }
    const ThreadEvents grouped = group_by_thread(events, thread_count);
    Random random = Random::for_stream(options.seed, kEdgeStream);
    edges.reserve(options.edges);
    while (edges.size() < options.edges) {
        // A random event picks the thread, so threads are linked in proportion to their activity.
        std::uint32_t position = 0;
        std::uint32_t thread = 0;
        std::uint32_t size = 0;
        for (int attempt = 0; attempt < kAttemptsForLoneEvents && size < 2; ++attempt) {
            position = static_cast<std::uint32_t>(random.below(events.size()));
            thread = events[position].thread;
            size = grouped.offsets[thread + 1] - grouped.offsets[thread];
        }
        std::uint32_t partner = position;
        if (size >= 2) {
            // The partner's rank is within one step 80% of the time and within five otherwise,
            // clamped to the thread's range. The draw repeats until it lands on a different rank,
            // so an event at rank 0 can only pair upward.
            const auto rank = static_cast<std::int64_t>(grouped.rank[position]);
            const std::int64_t reach = random.chance(0.8) ? 1 : 5;
            std::int64_t other = rank;
            while (other == rank) {
                other = std::clamp<std::int64_t>(rank + random.between(-reach, reach), 0, size - 1);
            }
            partner = grouped.events[grouped.offsets[thread] + static_cast<std::uint32_t>(other)];
        }
        EdgePlan edge;
        edge.thread = thread;
        // Positions follow capture order, so the smaller one is the earlier event.
        edge.from_event = std::min(position, partner);
        edge.to_event = std::max(position, partner);
        edge.signal_type =
            signal_for(random, events[edge.from_event].kind, events[edge.to_event].kind);
        // The weight is scaled into 0.05 to 1.0 and rounded to three decimals; a unit draw of 0.5
        // gives 0.525.
        edge.weight = std::round((0.05 + 0.95 * random.unit()) * 1000.0) / 1000.0;
        edges.push_back(edge);
    }
    return edges;
}

}  // namespace torlu::seeder
