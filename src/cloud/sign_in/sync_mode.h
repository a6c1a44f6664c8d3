#pragma once

#include <expected>
#include <string>

#include "context/context.h"
#include "records/user_settings.h"

namespace torlu::cloud {

// After a sign-in: cloud sync in the collector policy follows the settings' sync mode (on exactly
// for "pro_cloud"), then the pages hear {"syncMode": mode}. A failed policy change is the answer
// and no event goes out.
std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings);

// Back to local-only use, under the credential lock: the saved session and any pending sign-in
// are deleted first, and only once they are gone does the settings row drop the account; then
// cloud sync goes off in the policy and the pages hear {"syncMode":"local_only"}. A session that
// could not be deleted leaves the account named, so the row never says "signed out" while a live
// session stays on disk. Answers the settings as they now stand.
std::expected<UserSettings, std::string> logout_account(Context& context);

}  // namespace torlu::cloud
