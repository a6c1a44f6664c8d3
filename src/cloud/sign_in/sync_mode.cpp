#include "cloud/sign_in/sync_mode.h"

#include "cloud/protected_files.h"
#include "cloud/service_url.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/database.h"
#include "store/settings_row.h"
#include "store/transaction.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kForgetAccount =
    "UPDATE user_settings SET sync_mode = 'local_only', account_email = '', tenant_id = '', "
    "zero_knowledge_backup = 0, updated_at = ?1 WHERE id = 1";

// Answers what the policy said before.
std::expected<bool, std::string> set_cloud_sync(Context& context, bool enabled) {
    bool before = false;
    auto changed =
        policy::change_policy(context.state, context.env, [&](policy::PolicyFile& policy) {
            before = policy.cloud_sync_enabled;
            policy.cloud_sync_enabled = enabled;
        });
    if (!changed) {
        return std::unexpected(changed.error());
    }
    return before;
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

// Inside the transaction, with the session files set aside: the row and the policy change, and
// the transaction commits. A policy already changed when the commit fails is changed back.
std::expected<void, std::string> sign_out(Context& context, store::Connection& connection,
                                          store::Transaction& transaction) {
    if (auto forgotten = forget_account(context, connection); !forgotten) {
        return forgotten;
    }
    auto synced_before = set_cloud_sync(context, false);
    if (!synced_before) {
        return std::unexpected(synced_before.error());
    }
    if (auto committed = transaction.commit(); !committed) {
        (void)set_cloud_sync(context, *synced_before);
        return std::unexpected(committed.error());
    }
    return {};
}

}  // namespace

std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings) {
    if (auto synced = set_cloud_sync(context, settings.syncMode == "pro_cloud"); !synced) {
        return std::unexpected(synced.error());
    }
    tell_pages(context, settings.syncMode);
    return {};
}

std::expected<UserSettings, std::string> logout_account(Context& context) {
    auto lock = lock_cloud_credentials(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    // The write lock before anything else: a database another process keeps busy (the collector
    // may) ends the logout with nothing changed.
    store::Transaction transaction(*connection);
    if (auto begun = transaction.begin_immediate(); !begun) {
        return std::unexpected(begun.error());
    }
    // Moved, not deleted, until the row is committed: on any failure they go back.
    auto aside = set_aside_saved_session(context);
    if (!aside) {
        return std::unexpected(aside.error());
    }
    if (auto signed_out = sign_out(context, *connection, transaction); !signed_out) {
        return std::unexpected(signed_out.error());
    }
    aside->discard();
    tell_pages(context, "local_only");
    return store::get_settings(context);
}

}  // namespace torlu::cloud
