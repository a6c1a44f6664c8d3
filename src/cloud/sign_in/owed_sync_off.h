#pragma once

#include <expected>
#include <string>

#include "context/context.h"

namespace torlu::cloud {

// A logout signs out first and turns cloud sync off in the collector policy after, and that last
// step can be refused (another writer keeping the file locked past the bound, a file that does
// not parse, memory or disk running short, a kill). What it still owes is kept on disk as an
// empty file beside the credential lock, so that the next start can finish it; without it the
// start could not tell such a user from a local user who never signed in, whose policy is the
// user's own. Every call is made under the credential lock.

// Noted within the sign-out's transaction, before its commit: from the commit on, the step is owed
// until the policy follows, whatever fails after it (memory running short included). A note that
// cannot be written ends the logout with its error, before anything changed. Where the logout
// ends before its commit without clearing it, the note is moot: a start that finds the account
// signed in clears it.
std::expected<void, std::string> note_owed_sync_off(const Context& context);

bool sync_off_owed(const Context& context);

// Once the policy follows, once a logout that noted it did not commit, or once a later sign-in has
// made the note moot. Never fails: a note that stays is read again at the next start, which finds
// the policy off and clears it then.
void clear_owed_sync_off(const Context& context) noexcept;

}  // namespace torlu::cloud
