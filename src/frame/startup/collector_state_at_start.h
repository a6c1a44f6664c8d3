#pragma once

#include "context/app_state.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "records/collector_state.h"
#include "store/database.h"

namespace torlu {

// At start, once the database opened and before any page reads: a policy file that holds no
// policy is made anew with the collector's state the rows hold (where that is not live), and the
// rows follow the file where a change cut short between the two parted them. What cannot be
// settled now is at the first check that finds the database open. Nothing is reported.
void settle_collector_state_at_start(AppState& state, const platform::Environment& env,
                                     const platform::Clock& clock, store::Database& database);

}  // namespace torlu
