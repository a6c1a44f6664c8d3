#pragma once

#include <cstdint>
#include <string_view>

#include "store/database.h"

namespace torlu::privacy {

inline constexpr double kDefaultBriefThreshold = 65.0;

// What the health report reads from the shared database. Each value that cannot be read is 0
// on its own; the brief threshold falls back to its default.
struct HealthReadings {
    std::int64_t events_count = 0;
    std::int64_t heartbeat_utc = 0;
    std::int64_t paused_until = 0;
    double brief_threshold = kDefaultBriefThreshold;
    std::uint64_t open_brief_count = 0;
    std::uint64_t weekly_count = 0;
};

// One connection, closed before returning. A database that cannot be opened reads as all 0.
HealthReadings read_health_readings(store::Database& database, std::int64_t now);

// The heartbeat text the collector writes: an optional sign and decimal digits, nothing else,
// within the signed 64-bit range. Any other text reads as 0.
std::int64_t parse_heartbeat(std::string_view text);

}  // namespace torlu::privacy
