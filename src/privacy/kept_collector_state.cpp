/*
 * Supplies the state that a policy file made anew must carry, and passes it into the policy
 * module's change, restore and display paths. `new_policy_state` returns a callback that is
 * evaluated only when a file has to be made. It prefers the change the rows missed (held in
 * AppState), then reads an existing database's rows, and refuses with a policy refusal when the
 * database exists but cannot be read. Every path that recreates the file therefore agrees on one
 * state.
 */
#include "privacy/kept_collector_state.h"

#include "privacy/collector_rows.h"
#include "privacy/owed_collector_state.h"
#include "store/database_refusal.h"
#include "store/schema_check.h"

namespace torlu::privacy {
namespace {

// Wraps `why` in the policy module's refusal text for this environment.
std::string unreadable_state(const platform::Environment& env, std::string_view why) {
    return policy::policy_refusal(
        env,
        "holds no policy, and the collector's state a new one would carry could not be "
        "read, as " +
            std::string(why));
}

}  // namespace

policy::NewFileState new_policy_state(AppState& app, const platform::Environment& env,
                                      const platform::Clock& clock, store::Database& database) {
    // The lambda captures by reference, so the app state, environment, clock and database must
    // outlive every call of the returned function.
    return [&app, &env, &clock, &database]() -> std::expected<CollectorState, std::string> {
        // The owed change takes precedence because it is newer than the rows, which missed it.
        if (const auto owed = owed_collector_state(app)) {
            return owed->state;
        }
        // Only a look: a change of the policy alone makes no database.
        const auto path = database.database_path();
        auto connection = database.open_existing();
        // Only an error that starts with the missing-database text counts as no database; any
        // other failure to open refuses.
        if (!connection && connection.error().starts_with(store::kMissingDatabaseText)) {
            return CollectorState::live;  // no rows, so no pause and no Shield
        }
        if (!connection) {
            return std::unexpected(
                unreadable_state(env, store::database_unopened(path, connection.error())));
        }
        if (store::lacks_every_table(*connection)) {
            return CollectorState::live;
        }
        // The current time is passed so that the pause held in the rows can be judged against it.
        auto state = collector_state_in_rows(*connection, clock.now_unix());
        if (!state) {
            return std::unexpected(unreadable_state(
                env, store::database_name(path) + " could not be read (" + state.error() + ")"));
        }
        return *state;
    };
}

std::expected<policy::PolicyFile, std::string> change_policy_keeping_state(
    Context& context, const std::function<void(policy::PolicyFile&)>& change) {
    return policy::change_policy(
        context.state, context.env,
        new_policy_state(context.state, context.env, context.clock, context.database), change);
}

std::expected<policy::PolicyFile, std::string> change_policy_with_step_keeping_state(
    Context& context, const policy::StepEdit& edit) {
    return policy::change_policy_with_step(
        context.state, context.env,
        new_policy_state(context.state, context.env, context.clock, context.database), edit);
}

std::expected<std::optional<CollectorState>, std::string> restore_missing_policy(
    AppState& app, const platform::Environment& env, const platform::Clock& clock,
    store::Database& database, std::chrono::milliseconds wait) {
    return policy::restore_missing_policy(app, env, wait,
                                          new_policy_state(app, env, clock, database));
}

CollectorState collector_state_shown(AppState& app, const platform::Environment& env,
                                     const platform::Clock& clock, store::Database& database) {
    if (!policy::policy_missing(env)) {
        return policy::load_policy(env).collector_state.state();
    }
    // Where the callback refuses, the tray falls back to live instead of showing an error.
    return new_policy_state(app, env, clock, database)().value_or(CollectorState::live);
}

}  // namespace torlu::privacy
