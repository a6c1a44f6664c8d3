#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "context/context.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "policy/policy_file.h"
#include "records/collector_state.h"
#include "store/database.h"

// A policy file that holds no policy (removed or emptied: a reset data folder, a database brought
// from another profile) is no way of asking to resume capture. Where the file has none, the rows
// are the truth: every file made anew carries the pause or the Private Shield they hold.
namespace torlu::privacy {

// The state a policy file made anew carries: that of the change the rows missed
// (`AppState::collector_state_owed`), else the one the rows hold (`collector_state_in_rows`;
// live where there is no database file, or one without tables). The database is only looked at,
// never made. One that cannot be read, with no such change kept, refuses the change, naming the
// file and the database.
policy::NewFileState new_policy_state(AppState& app, const platform::Environment& env,
                                      const platform::Clock& clock, store::Database& database);

// `policy::change_policy` and `policy::change_policy_with_step` for every change that leaves the
// collector's state as it is: a file made anew carries `new_policy_state`.
std::expected<policy::PolicyFile, std::string> change_policy_keeping_state(
    Context& context, const std::function<void(policy::PolicyFile&)>& change);
std::expected<policy::PolicyFile, std::string> change_policy_with_step_keeping_state(
    Context& context, const policy::StepEdit& edit);

// At start, and at each check that finds the database open: a policy file that holds no policy is
// made anew with `new_policy_state`, unless that is live, so the collector has the pause or the
// Shield back. Waits at most `wait` for another writer. Answers the state written, or none.
std::expected<std::optional<CollectorState>, std::string> restore_missing_policy(
    AppState& app, const platform::Environment& env, const platform::Clock& clock,
    store::Database& database, std::chrono::milliseconds wait);

// The collector's state the tray shows: the file's, or where it holds no policy,
// `new_policy_state` (live where that cannot be read).
CollectorState collector_state_shown(AppState& app, const platform::Environment& env,
                                     const platform::Clock& clock, store::Database& database);

}  // namespace torlu::privacy
