#pragma once

#include "context/context.h"

namespace torlu::cloud {

// A logout signs out first and turns cloud sync off in the collector policy after, and that last
// step can be refused (another writer keeping the file locked past the bound, a file that does
// not parse, memory or disk running short, a kill). What it still owes is kept on disk as an
// empty file beside the credential lock, so that the next start can finish it; without it the
// start could not tell such a user from a local user who never signed in, whose policy is the
// user's own. Every call is made under the credential lock.

// Noted once the sign-out is committed, before the policy step. A note that cannot be written
// leaves the logout as it would have been without it, so it is not reported.
void note_owed_sync_off(const Context& context);

bool sync_off_owed(const Context& context);

// Once the policy follows, or a later sign-in has made the note moot.
void clear_owed_sync_off(const Context& context);

}  // namespace torlu::cloud
