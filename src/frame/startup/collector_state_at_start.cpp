/*
 * Restores the policy file first and then aligns the rows with it, so alignment sees the remade
 * file. Both results are discarded.
 */
#include "frame/startup/collector_state_at_start.h"

#include "policy/policy_file.h"
#include "privacy/collector_rows.h"
#include "privacy/kept_collector_state.h"

namespace torlu {

void settle_collector_state_at_start(AppState& state, const platform::Environment& env,
                                     const platform::Clock& clock, store::Database& database) {
    (void)privacy::restore_missing_policy(state, env, clock, database, policy::kPolicyLockWait);
    (void)privacy::align_collector_rows(state, env, clock, database);
}

}  // namespace torlu
