/*
 * Turns thread plans into event slots. Each event picks a thread from a cumulative activity table.
 * Its kind is clipboard at evenly spread indices and otherwise a source weighted by the thread's
 * kind, and its time lies within the thread's span. One random stream seeded from `options.seed`
 * drives all draws, and each slot keeps its planning index before the final stable sort by time.
 */
#include "event_plan.h"

#include <algorithm>
#include <iterator>

#include "random.h"
#include "time_model.h"

namespace torlu::seeder {
namespace {

constexpr std::uint64_t kPlanStream = 0x6576656E74000000ULL;  // "event"

// Shares of the non-clipboard sources (window, accessibility, browser, file) by thread kind.
std::span<const double> source_weights(ThreadKind kind) {
    static constexpr double kEngineering[] = {0.45, 0.10, 0.20, 0.25};
    static constexpr double kLocalFiles[] = {0.35, 0.10, 0.05, 0.50};
    static constexpr double kBrowserTabs[] = {0.20, 0.05, 0.75, 0.0};
    static constexpr double kCommunication[] = {0.55, 0.15, 0.25, 0.05};
    static constexpr double kDesign[] = {0.50, 0.10, 0.25, 0.15};
    static constexpr double kGeneral[] = {0.70, 0.20, 0.05, 0.05};
    switch (kind) {
        case ThreadKind::engineering:
            return kEngineering;
        case ThreadKind::local_files:
            return kLocalFiles;
        case ThreadKind::browser_tabs:
            return kBrowserTabs;
        case ThreadKind::communication:
            return kCommunication;
        case ThreadKind::design:
            return kDesign;
        case ThreadKind::general:
            break;
    }
    return kGeneral;
}

// The order must match the weight columns in `source_weights`.
constexpr EventKind kWeightedKinds[] = {EventKind::active_window, EventKind::accessibility,
                                        EventKind::browser, EventKind::file};

// Spreads exactly `wanted` of `total` positions evenly: true at position i when the running
// share crosses a whole number there.
bool evenly_spread(std::size_t i, std::size_t wanted, std::size_t total) {
    // 64 bits hold the products for anything up to a billion events.
    const std::uint64_t before = std::uint64_t{i} * wanted / total;
    // For 2 wanted out of 5, true only at i = 2 and i = 4. Summed over all positions the steps
    // telescope to exactly `wanted`.
    const std::uint64_t after = (std::uint64_t{i} + 1) * wanted / total;
    return after > before;
}

}  // namespace

std::string_view source_hook(EventKind kind) {
    switch (kind) {
        case EventKind::active_window:
            return "active_window";
        case EventKind::accessibility:
            return "accessibility";
        case EventKind::browser:
            return "browser_mv3";
        case EventKind::file:
            return "filesystem";
        case EventKind::clipboard:
            break;
    }
    return "clipboard";
}

std::vector<EventSlot> plan_events(const SeedOptions& options,
                                   std::span<const ThreadPlan> threads) {
    std::vector<EventSlot> slots;
    // Returning early also keeps `total` in `evenly_spread` from being zero.
    if (options.events == 0 || threads.empty()) {
        return slots;
    }
    // Running sums of activity. With activities 1 and 3 the sums are 1 and 4, and a target of 2.5
    // falls to the second thread as the first sum above it.
    std::vector<double> cumulative;
    cumulative.reserve(threads.size());
    double total = 0;
    for (const auto& thread : threads) {
        total += thread.activity;
        cumulative.push_back(total);
    }

    Random random = Random::for_stream(options.seed, kPlanStream);
    slots.reserve(options.events);
    for (std::size_t i = 0; i < options.events; ++i) {
        const double target = random.unit() * total;
        const auto found = std::upper_bound(cumulative.begin(), cumulative.end(), target);
        // `upper_bound` returns the end when the target equals the total, so the index is clamped
        // to the last thread.
        const auto thread_index = static_cast<std::uint32_t>(
            std::min<std::ptrdiff_t>(std::distance(cumulative.begin(), found),
                                     static_cast<std::ptrdiff_t>(threads.size()) - 1));
        const ThreadPlan& thread = threads[thread_index];

        EventSlot slot;
        slot.thread = thread_index;
        // The planning index, taken before the sort reorders the slots.
        slot.stream = static_cast<std::uint32_t>(i);
        // Clipboard slots are chosen by index, not by chance, so their count is exact;
        // `pick_weighted` runs only for the other slots.
        slot.kind = evenly_spread(i, options.clipboard, options.events)
                        ? EventKind::clipboard
                        : kWeightedKinds[pick_weighted(random, source_weights(thread.kind))];
        slot.ts = sample_daytime(random, thread.active_from, thread.last_active);
        slots.push_back(slot);
    }
    // Stable, so events of the same second keep their planning order on every platform.
    std::stable_sort(slots.begin(), slots.end(),
                     [](const EventSlot& a, const EventSlot& b) { return a.ts < b.ts; });
    return slots;
}

}  // namespace torlu::seeder
