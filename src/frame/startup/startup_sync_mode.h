#pragma once

#include "context/context.h"

namespace torlu {

// At start, the collector policy is brought in step with the account where a step that should
// have done so was refused: an account signed in with cloud sync ("pro_cloud") whose policy says
// sync is off has its sync mode applied again, as its sign-in would have; a signed-out account
// whose logout could not turn sync off has it turned off now. Nothing else turns sync on or off
// for them. What goes wrong is written to deep-link.log under the tag "startup" and shown in the
// main window as a sign-in's trouble is. Nothing for a local user who never signed in, or where
// the policy agrees already. The policy may be waited for: run it off the UI thread, once the
// shell is up.
void resume_cloud_sync(Context& context);

}  // namespace torlu
