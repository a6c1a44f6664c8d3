#include "frame/startup/startup_sync_mode.h"

#include <string>

#include "cloud/protected_files.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/startup/deep_link_log.h"
#include "frame/status/sign_in_failure.h"
#include "policy/policy_file.h"
#include "store/settings_row.h"

namespace torlu {

// The account is looked at under the credential lock, so a logout cannot come between that look
// and the policy written after it: sync is never turned on for an account that was just signed
// out. A lock another holder keeps is a sign-in or a logout under way, which sets the policy
// itself; a database that does not open is shown by its own hint. Both leave this step undone.
void resume_cloud_sync(Context& context) {
    auto lock = cloud::lock_cloud_credentials(context);
    if (!lock) {
        return;
    }
    auto settings = store::get_settings(context);
    if (!settings || settings->syncMode != "pro_cloud") {
        return;
    }
    if (policy::load_policy(context.env).cloud_sync_enabled) {
        return;
    }
    if (auto applied = cloud::apply_sync_mode(context, *settings); !applied) {
        append_deep_link_log(context, "startup: sync mode ERR: " + applied.error());
        announce_sign_in_trouble(context, applied.error());
    }
}

}  // namespace torlu
