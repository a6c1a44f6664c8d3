#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "context/context.h"

namespace torlu::store {

// Each changes one thread's row or nothing: a refusal names the database and says that everything
// is left as it was ("the database <path> refused the change: <reason>; everything is left as it
// was").

// Snoozes for `hours` (fewer than 2 count as 1) and returns the new snoozed-until time.
std::expected<std::int64_t, std::string> snooze_thread(Context& context,
                                                       const std::string& thread_id,
                                                       std::int64_t hours);
std::expected<void, std::string> mark_thread_closed(Context& context, const std::string& thread_id);
std::expected<void, std::string> reopen_thread(Context& context, const std::string& thread_id);

}  // namespace torlu::store
