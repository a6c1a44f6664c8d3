#pragma once

#include <expected>
#include <string>

#include "context/context.h"
#include "records/user_settings.h"

namespace torlu::cloud {

// After a sign-in: cloud sync in the collector policy follows the settings' sync mode (on exactly
// for "pro_cloud"), waiting for another writer of the policy at most as long as a logout does,
// then the pages hear {"syncMode": mode}. The sign-in is stored already, so the pages hear of it
// even when the policy cannot follow (locked in time, read or written); the answer then says the
// user is signed in and names the policy file.
std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings);

// Back to local-only use, under the credential lock. First the saved session, any pending sign-in
// and the account columns of the settings row go together, all or nothing, in one transaction
// (a database kept busy by another process, a full disk, a file that cannot move: the error,
// and nothing changed), so the row never says "signed out" while a session stays, nor the
// reverse. Only then, with no database lock held, cloud sync goes off in the collector policy;
// a policy that cannot be locked in time, read or written leaves the user signed out and the
// answer names the policy file. Either way the pages hear {"syncMode":"local_only"}. Answers the
// settings as they now stand.
std::expected<UserSettings, std::string> logout_account(Context& context);

}  // namespace torlu::cloud
