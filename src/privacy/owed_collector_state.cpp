/*
 * Keeps, under the app state's lock, at most one collector change that the database rows missed.
 * Each noted change replaces the previous one, and forgetting compares against the value the
 * caller saw.
 */
#include "privacy/owed_collector_state.h"

namespace torlu::privacy {

std::optional<CollectorStateOwed> owed_collector_state(AppState& app) {
    auto owed = app.collector_state_owed.lock();
    // A lock that cannot be taken reads as nothing owed.
    return owed ? **owed : std::nullopt;
}

void note_collector_state_change(AppState& app, CollectorState state, std::int64_t paused_until,
                                 bool rows_missed) {
    if (auto owed = app.collector_state_owed.lock()) {
        **owed = rows_missed ? std::optional<CollectorStateOwed>(
                                   CollectorStateOwed{.state = state, .paused_until = paused_until})
                             : std::nullopt;
    }
}

void forget_owed_collector_state(AppState& app,
                                 const std::optional<CollectorStateOwed>& looked_at) {
    if (!looked_at) {
        return;
    }
    // The stored value is cleared only if it still equals what the caller saw, so a different
    // change noted in between stays owed.
    if (auto owed = app.collector_state_owed.lock(); owed && **owed == looked_at) {
        **owed = std::nullopt;
    }
}

}  // namespace torlu::privacy
