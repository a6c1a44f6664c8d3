#include "frame/status/database_recheck.h"

#include "frame/status/database_status.h"

namespace torlu {
namespace {

bool pages_asked_recently(Context& context) {
    auto asked = context.state.database_asked_at.lock();
    if (!asked || !**asked) {
        return false;
    }
    return context.clock.now_monotonic() - ***asked < kDatabaseRecheckInterval;
}

}  // namespace

bool recheck_database_unattended(Context& context) {
    if (pages_asked_recently(context)) {
        return false;
    }
    (void)check_database(context);
    return true;
}

}  // namespace torlu
