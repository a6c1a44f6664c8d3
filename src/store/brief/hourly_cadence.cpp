/*
 * Turns per-hour event counts into twelve office-hour bars. Each bar's intensity is its hour's
 * share of the busiest office hour, raised to one floor for hours with events and a lower floor
 * for empty ones.
 */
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

// The two floors keep an hour with any events visibly above an empty one. A bar with events at or
// above kPeakIntensity is marked as a peak.
constexpr double kActiveFloor = 0.18;
constexpr double kIdleFloor = 0.08;
constexpr double kPeakIntensity = 0.65;

std::uint64_t count_at(const std::map<int, std::uint64_t>& counts, int hour) {
    const auto found = counts.find(hour);
    return found == counts.end() ? 0 : found->second;
}

}  // namespace

std::vector<HourCadence> build_hourly_activity_bars(const std::map<int, std::uint64_t>& counts) {
    std::uint64_t max = 0;
    for (const HourSlot& slot : kSlots) {
        max = std::max(max, count_at(counts, slot.hour));
    }
    // With no events in any slot, the divisor stays 1, so every share is 0 and each bar takes the
    // idle floor.
    max = std::max<std::uint64_t>(max, 1);

    std::vector<HourCadence> bars;
    bars.reserve(kSlots.size());
    for (const HourSlot& slot : kSlots) {
        const std::uint64_t events = count_at(counts, slot.hour);
        const double share = static_cast<double>(events) / static_cast<double>(max);
        // With a busiest hour of 20 events, an hour of 2 has share 0.1, raised to 0.18. An hour of
        // 13 reaches 0.65 and is a peak. The busiest hour, with share 1, is a peak whenever it has
        // events.
        const double intensity = std::max(share, events > 0 ? kActiveFloor : kIdleFloor);
        bars.push_back(HourCadence{.hourLabel = slot.label,
                                   .events = events,
                                   .intensity = intensity,
                                   .isPeak = events > 0 && intensity >= kPeakIntensity});
    }
    return bars;
}

}  // namespace torlu::store::brief
