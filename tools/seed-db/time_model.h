#pragma once

#include <cstdint>

#include "random.h"

namespace torlu::seeder {

inline constexpr std::int64_t kHour = 3600;
inline constexpr std::int64_t kDay = 24 * kHour;
// Events reach back this far from "now".
inline constexpr std::int64_t kHistorySeconds = 30 * kDay;
// The stretch right before "now" that holds a larger share of the activity.
inline constexpr std::int64_t kRecentSeconds = 48 * kHour;

// A moment in [earliest, latest], favouring office hours (UTC) the way a person's activity does.
std::int64_t sample_daytime(Random& random, std::int64_t earliest, std::int64_t latest);

// When a thread was last active: in the last 48 hours for a large share of threads, else anywhere
// in the 30 days before.
std::int64_t sample_last_active(Random& random, std::int64_t now);

}  // namespace torlu::seeder
