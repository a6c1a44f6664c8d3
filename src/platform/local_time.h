#pragma once

#include <ctime>
#include <optional>

namespace torlu::platform {

// The C library's own conversion of a time to the local wall clock (the one SQLite's 'localtime'
// uses), thread-safe; nothing when it cannot convert the time.
std::optional<std::tm> library_local_time(std::time_t seconds);

}  // namespace torlu::platform
