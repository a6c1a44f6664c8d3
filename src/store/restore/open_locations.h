#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/opener.h"

namespace torlu::store {

// How many locations are handed to the opener at the same time: enough that a restore of ten
// answers in seconds when each opener call is slow, few enough not to flood the desktop.
inline constexpr std::size_t kOpensAtOnce = 5;

// What one restore handed over.
struct OpenedLocations {
    std::size_t distinct = 0;         // distinct locations given, each tried once
    std::vector<std::string> opened;  // those that opened, in the order given
};

// Hands each distinct location (exact text) once to the opener, a few at a time, and waits for
// every call. A path that names no file or folder is not handed over (see
// `is_reachable_location`). The opener must accept calls from several threads at once.
OpenedLocations open_locations(platform::Opener& opener, std::span<const std::string> locations);

// The answer of a restore whose saved locations all failed to open: what happened and what the
// user can still do.
std::string nothing_reopened_text(std::size_t distinct, bool recovery_text_copied);

}  // namespace torlu::store
