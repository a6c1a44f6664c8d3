#include "frame/startup/startup_sync_mode.h"

#include <expected>
#include <string>

#include "cloud/protected_files.h"
#include "cloud/sign_in/owed_sync_off.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/startup/deep_link_log.h"
#include "frame/status/sign_in_failure.h"
#include "policy/policy_file.h"
#include "store/settings_row.h"

namespace torlu {
namespace {

// Signed in: sync goes on where the policy says it is off. A logout's step still owed from before
// this sign-in is moot.
std::expected<void, std::string> resume_signed_in(Context& context, const UserSettings& settings) {
    cloud::clear_owed_sync_off(context);
    if (policy::load_policy(context.env).cloud_sync_enabled) {
        return {};
    }
    return cloud::apply_sync_mode(context, settings);
}

}  // namespace

// The account is looked at under the credential lock, so a sign-in or a logout cannot come
// between that look and the policy written after it. A lock another holder keeps is a sign-in or
// a logout under way, which sets the policy itself; a database that does not open is shown by
// its own hint. Both leave this step undone.
void resume_cloud_sync(Context& context) {
    auto lock = cloud::lock_cloud_credentials(context);
    if (!lock) {
        return;
    }
    auto settings = store::get_settings(context);
    if (!settings) {
        return;
    }
    auto resumed = settings->syncMode == "pro_cloud" ? resume_signed_in(context, *settings)
                                                     : cloud::settle_owed_sync_off(context);
    if (!resumed) {
        append_deep_link_log(context, "startup: sync mode ERR: " + resumed.error());
        announce_sign_in_trouble(context, resumed.error());
    }
}

}  // namespace torlu
