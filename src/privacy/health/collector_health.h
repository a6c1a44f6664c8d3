#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "context/context.h"
#include "policy/file_collector_state.h"
#include "privacy/views/privacy_views.h"

namespace torlu::privacy {

// How the collector is doing, from the policy file, the shared database, the database files and
// the running processes, without talking to it. The only failure is a poisoned CPU sample lock;
// everything else falls back to its fixed value.
std::expected<CollectorHealth, std::string> get_collector_health(Context& context);

// The collector counts as paused until resumed (-1), while a timed pause runs, or while the
// policy says paused (also after a timed pause ran out).
bool collector_counts_as_paused(std::int64_t paused_until, std::int64_t now,
                                CollectorState policy_state);

// A heartbeat less than 46 s away from now, in either direction.
bool heartbeat_is_recent(std::int64_t heartbeat_utc, std::int64_t now);

}  // namespace torlu::privacy
