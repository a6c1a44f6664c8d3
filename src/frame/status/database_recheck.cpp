#include "frame/status/database_recheck.h"

#include "frame/status/database_status.h"

namespace torlu {
namespace {

bool database_problem_held(AppState& state) {
    auto problem = state.database_problem.lock();
    return problem && !(*problem)->empty();
}

bool pages_asked_recently(Context& context) {
    auto asked = context.state.database_asked_at.lock();
    if (!asked || !**asked) {
        return false;
    }
    return context.clock.now_monotonic() - ***asked < kDatabaseRecheckInterval;
}

}  // namespace

bool recheck_database_unattended(Context& context) {
    if (!database_problem_held(context.state) || pages_asked_recently(context)) {
        return false;
    }
    (void)check_database(context);
    return true;
}

}  // namespace torlu
