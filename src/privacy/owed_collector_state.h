#pragma once

#include <cstdint>
#include <optional>

#include "context/app_state.h"
#include "records/collector_state.h"

namespace torlu::privacy {

// The change of the collector's state that the rows missed (`AppState::collector_state_owed`),
// if any.
std::optional<CollectorStateOwed> owed_collector_state(AppState& app);

// After a change of the collector's state that saved the policy file: kept when the rows missed
// it (the database not opening), dropped when they took it.
void note_collector_state_change(AppState& app, CollectorState state, std::int64_t paused_until,
                                 bool rows_missed);

// Once the rows follow the file: forgets `looked_at`, unless a later change was kept since.
void forget_owed_collector_state(AppState& app, const std::optional<CollectorStateOwed>& looked_at);

}  // namespace torlu::privacy
