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

// Back to local-only use, all or nothing, under the credential lock: the database's write lock
// is taken first, the saved session and any pending sign-in are moved aside, the settings row
// drops the account, cloud sync goes off in the policy and the row is committed; only then are
// the moved files deleted and the pages hear {"syncMode":"local_only"}. Any failure (the write
// lock not had, a full disk, a file that cannot move) puts the files and the policy back and is
// the answer, so the row never says "signed out" while a session stays, nor the reverse.
// Answers the settings as they now stand.
std::expected<UserSettings, std::string> logout_account(Context& context);

}  // namespace torlu::cloud
