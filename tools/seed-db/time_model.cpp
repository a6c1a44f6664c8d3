/*
 * Samples moments on the fixture clock: a thread's last activity falls in the last 48 hours or in
 * the older history, and each moment is drawn uniformly and then thinned toward UTC office hours.
 */
#include "time_model.h"

#include <algorithm>

namespace torlu::seeder {
namespace {

constexpr double kRecentShare = 0.45;

double hour_weight(std::int64_t unix_seconds) {
    // The double modulo keeps negative seconds in range: -3600 gives 82800, which is hour 23 and
    // weight 0.3.
    const std::int64_t hour = ((unix_seconds % kDay) + kDay) % kDay / kHour;
    if (hour >= 8 && hour <= 19) {
        return 1.0;
    }
    if (hour == 7 || hour >= 20) {
        return 0.3;
    }
    return 0.06;
}

}  // namespace

std::int64_t sample_daytime(Random& random, std::int64_t earliest, std::int64_t latest) {
    std::int64_t candidate = random.between(earliest, latest);
    // A few rejection rounds shape the day; a narrow window that stays at night keeps its last try.
    for (int attempt = 0; attempt < 6 && !random.chance(hour_weight(candidate)); ++attempt) {
        candidate = random.between(earliest, latest);
    }
    return candidate;
}

std::int64_t sample_last_active(Random& random, std::int64_t now) {
    const std::int64_t recent_start = now - kRecentSeconds;
    if (random.chance(kRecentShare)) {
        return sample_daytime(random, recent_start, now);
    }
    return sample_daytime(random, now - kHistorySeconds,
                          std::max(now - kHistorySeconds, recent_start));
}

}  // namespace torlu::seeder
