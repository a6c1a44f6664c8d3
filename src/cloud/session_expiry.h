#pragma once

#include <cstdint>
#include <limits>

namespace torlu::cloud {

// The longest access-token lifetime, in seconds, a session or a refresh may carry; a longer one
// is an invalid answer.
inline constexpr std::int64_t kLongestLifetime = 900;

// Due once `expires_at` <= now + 30 (the refresh margin), without overflowing at the ends of the
// clock's range.
inline bool is_due_for_refresh(std::int64_t expires_at, std::int64_t now) {
    constexpr std::int64_t kMargin = 30;
    if (now > std::numeric_limits<std::int64_t>::max() - kMargin) {
        return true;
    }
    return expires_at <= now + kMargin;
}

// `now` + `lifetime` seconds, held at the clock's end instead of wrapping.
inline std::int64_t expiry_after(std::int64_t now, std::int64_t lifetime) {
    if (now > std::numeric_limits<std::int64_t>::max() - lifetime) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return now + lifetime;
}

}  // namespace torlu::cloud
