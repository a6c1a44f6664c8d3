#include "cloud/sign_in/sync_mode.h"

#include "cloud/protected_files.h"
#include "cloud/service_url.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/database.h"
#include "store/settings_row.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kForgetAccount =
    "UPDATE user_settings SET sync_mode = 'local_only', account_email = '', tenant_id = '', "
    "zero_knowledge_backup = 0, updated_at = ?1 WHERE id = 1";

std::expected<void, std::string> set_cloud_sync(Context& context, bool enabled) {
    auto changed = policy::change_policy(
        context.state, context.env,
        [&](policy::PolicyFile& policy) { policy.cloud_sync_enabled = enabled; });
    if (!changed) {
        return std::unexpected(changed.error());
    }
    return {};
}

void tell_pages(Context& context, const std::string& sync_mode) {
    (void)context.shell.emit("torlu-state-changed", Json{{"syncMode", sync_mode}});
}

std::expected<void, std::string> forget_account(Context& context, store::Connection& connection) {
    auto statement = connection.prepare(kForgetAccount);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto bound = statement->bind(1, unix_now(context.clock)); !bound) {
        return std::unexpected(bound.error());
    }
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

}  // namespace

std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings) {
    if (auto synced = set_cloud_sync(context, settings.syncMode == "pro_cloud"); !synced) {
        return synced;
    }
    tell_pages(context, settings.syncMode);
    return {};
}

std::expected<UserSettings, std::string> logout_account(Context& context) {
    auto lock = lock_cloud_credentials(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    // Opened before anything changes: a database that cannot be reached leaves the session too.
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    if (auto removed = remove_saved_session(context); !removed) {
        return std::unexpected(removed.error());
    }
    if (auto forgotten = forget_account(context, *connection); !forgotten) {
        return std::unexpected(forgotten.error());
    }
    if (auto synced = set_cloud_sync(context, false); !synced) {
        return std::unexpected(synced.error());
    }
    tell_pages(context, "local_only");
    return store::get_settings(context);
}

}  // namespace torlu::cloud
