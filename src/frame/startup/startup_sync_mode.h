#pragma once

#include "context/context.h"

namespace torlu {

// At start, an account signed in with cloud sync ("pro_cloud") whose collector policy says sync
// is off has its sync mode applied again, as its sign-in would have: a sign-in whose policy step
// failed is otherwise never put right, since nothing else turns sync on. What goes wrong is
// written to deep-link.log under the tag "startup" and shown in the main window as a sign-in's
// trouble is. Nothing for local-only use or when the policy agrees already. The policy may be
// waited for: run it off the UI thread, once the shell is up.
void resume_cloud_sync(Context& context);

}  // namespace torlu
