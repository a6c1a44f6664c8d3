#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/user_settings.h"

namespace torlu::cloud {

// A logout's answer when memory ran short after it had signed out and turned cloud sync off.
inline constexpr std::string_view kSignedOutShortOfMemory =
    "Signed out of TORLU, and cloud sync is off, but not enough memory was left to show the "
    "settings";

// After a sign-in: cloud sync in the collector policy follows the sync mode (on exactly for
// "pro_cloud") the settings row holds once the change takes its turn, so a logout that went
// first is kept (`settings`' mode where the row cannot be read), waiting for another writer of the
// policy at most as long as a logout does, then the pages hear {"syncMode": mode}. The sign-in is
// stored already, so the pages hear of it even when the policy cannot follow (locked in time, read
// or written); the answer then says the user is signed in and names the policy file. Once the
// policy follows, a sign-in failure kept for the main page is dropped: the event tells the page to
// close it.
std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings);

// Back to local-only use, under the credential lock. First the saved session, any pending sign-in
// and the account columns of the settings row go together, all or nothing, in one transaction
// (a database kept busy by another process, a full disk: the database's refusal, which names it
// and says everything is left as it was; a file that cannot move: the error, and nothing
// changed), so the row never says "signed out" while a session stays, nor the reverse. The
// policy step is noted as owed within it. Only then, with no database lock held, cloud sync goes
// off in the collector policy; a policy that cannot be locked in time, read or written leaves the
// user signed out and the answer names the policy file; the step stays owed, and
// settle_owed_sync_off takes it up at the next start. Memory running short after the sign-out is
// answered as a sign-out too, saying whether cloud sync is off. Either way the pages hear
// {"syncMode":"local_only"}, and a kept sign-in failure is dropped as moot. Where the changes'
// thread cannot start, the answer is "TORLU could not start logout_account: <reason>". Answers
// the settings as they now stand.
std::expected<UserSettings, std::string> logout_account(Context& context);

// At start, under the credential lock, with the account signed out: a logout whose policy step
// was refused turns cloud sync off now (nothing where the policy is off already), and the pages
// hear {"syncMode":"local_only"}. Nothing at all where no logout owes it, so a local user who
// never signed in keeps the policy as it is, even one whose default reads sync on. A refusal is
// answered as the logout's is, and the step stays owed.
std::expected<void, std::string> settle_owed_sync_off(Context& context);

}  // namespace torlu::cloud
