#include "cloud/sign_in/sync_mode.h"

#include <new>
#include <optional>

#include "cloud/lasting_credential_lock.h"
#include "cloud/protected_files.h"
#include "cloud/service_url.h"
#include "cloud/set_aside_session.h"
#include "cloud/sign_in/owed_sync_off.h"
#include "platform/path_text.h"
#include "policy/policy_file.h"
#include "privacy/kept_collector_state.h"
#include "records/json.h"
#include "store/database.h"
#include "store/database_refusal.h"
#include "store/settings_row.h"
#include "store/transaction.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kForgetAccount =
    "UPDATE user_settings SET sync_mode = 'local_only', account_email = '', tenant_id = '', "
    "zero_knowledge_backup = 0, updated_at = ?1 WHERE id = 1";

// The account has changed already when the policy cannot follow: the answer says so, then why,
// in the policy's own refusal, which names the file. A poisoned lock is a fault of this process,
// not of the file, and is answered as it is.
std::string policy_step_failed(std::string_view done, const std::string& reason) {
    if (reason == kPoisonedLockText) {
        return reason;
    }
    return std::string(done) + ": " + reason;
}

// Takes its turn among the application's changes, and waits for another writer of the policy at
// most `policy::kPolicyLockWait`, as every writer does: the sign-in or the logout has taken effect
// by then, and the answer should not keep the user waiting on another writer for longer.
std::expected<void, std::string> set_cloud_sync(Context& context, bool enabled) {
    std::expected<policy::PolicyFile, std::string> changed;
    auto ran = run_in_turn(context.changes, [&] {
        changed = privacy::change_policy_keeping_state(
            context, [&](policy::PolicyFile& policy) { policy.cloud_sync_enabled = enabled; });
    });
    if (!ran) {
        return ran;
    }
    if (!changed) {
        return std::unexpected(changed.error());
    }
    return {};
}

void tell_pages(Context& context, const std::string& sync_mode) {
    (void)context.shell.emit("torlu-state-changed", Json{{"syncMode", sync_mode}});
}

// A sign-in failure the main page has not taken yet is moot once the policy follows the account
// or the user has signed out; the page closes a notice it shows on the event that follows.
void drop_kept_sign_in_failure(Context& context) {
    if (auto kept = context.state.sign_in_failure.lock()) {
        **kept = std::nullopt;
    }
}

constexpr std::string_view kSyncNotTurnedOff =
    "Signed out of TORLU, but cloud sync could not be turned off";

// The policy step a logout owes once it has signed out, run by the logout itself and, when that
// was refused, again at the next start.
std::expected<void, std::string> turn_sync_off_after_logout(Context& context) {
    if (auto synced = set_cloud_sync(context, false); !synced) {
        return std::unexpected(policy_step_failed(kSyncNotTurnedOff, synced.error()));
    }
    clear_owed_sync_off(context);
    return {};
}

// What a logout answers where memory runs short once it has signed out: made before it signs out,
// while memory is there, so that answering with either asks for none.
struct SignedOutShortOfMemory {
    std::string sync_on = std::string(kSyncNotTurnedOff) + ": not enough memory";
    std::string sync_off = std::string(kSignedOutShortOfMemory);
};

// Everything after the committed sign-out. The user is signed out whatever fails here, memory
// running short included, and the answer says so and whether cloud sync is off; the step the
// policy still owes was noted before the commit, and stays noted for the next start until the
// policy has followed.
std::expected<UserSettings, std::string> finish_logout(Context& context,
                                                       SignedOutShortOfMemory& short_of_memory) {
    bool sync_off = false;
    try {
        drop_kept_sign_in_failure(context);
        auto synced = turn_sync_off_after_logout(context);
        sync_off = synced.has_value();
        tell_pages(context, "local_only");
        if (!synced) {
            return std::unexpected(std::move(synced.error()));
        }
        auto settings = store::get_settings(context);
        if (!settings) {
            return std::unexpected(
                "Signed out of TORLU, and cloud sync is off, but the settings could not be "
                "shown: " +
                settings.error());
        }
        return settings;
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            std::move(sync_off ? short_of_memory.sync_off : short_of_memory.sync_on));
    }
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

// The session files and the account columns, all or nothing. The write lock comes first: a
// database another process keeps busy (the collector may) ends the logout with nothing changed.
// The files are set aside, not deleted, until the row is committed: on any failure they go back,
// and should the process die before, the next holder of the credential lock settles them by what
// the row says. The policy step is noted as owed before the commit, so that a logout that signed
// out never leaves cloud sync on for good, whatever stops it after the commit.
std::expected<void, std::string> sign_out_of_account(Context& context) {
    const auto database_path = context.database.database_path();
    const auto refused = [&](std::string_view reason) {
        return std::unexpected(store::database_refusal(database_path, reason));
    };
    auto connection = context.database.open();
    if (!connection) {
        return refused(connection.error());
    }
    store::Transaction transaction(*connection);
    if (auto begun = transaction.begin_immediate(); !begun) {
        return refused(begun.error());
    }
    auto aside = set_aside_saved_session(context);
    if (!aside) {
        return std::unexpected(std::move(aside.error()));
    }
    if (auto forgotten = forget_account(context, *connection); !forgotten) {
        return refused(forgotten.error());
    }
    if (auto noted = note_owed_sync_off(context); !noted) {
        return std::unexpected(
            "Could not sign out of TORLU: " + platform::path_to_utf8(owed_sync_off_path(context)) +
            " could not be written (" + noted.error() + "); " + std::string(policy::kLeftAsItWas));
    }
    if (auto committed = transaction.commit(); !committed) {
        clear_owed_sync_off(context);
        return refused(committed.error());
    }
    aside->discard();
    return {};
}

// A logout that did not have its turn among the changes changed nothing. At quit it says so as
// every change does; where the changes' thread could not start, as a command whose thread could
// not start.
std::string turn_not_had(std::string reason) {
    if (reason == kNotMadeAtQuit) {
        return reason;
    }
    return "TORLU could not start logout_account: " + reason;
}

}  // namespace

// The sign-in is stored by now (session file and settings row): the pages hear of the account
// whether or not the policy follows. The mode is the row's as it stands in the policy's turn (the
// given one where it cannot be read): a logout asked during the sign-in may have taken its turn
// first, and the policy and the pages then follow the logout, not the sign-in it undid.
std::expected<void, std::string> apply_sync_mode(Context& context, const UserSettings& settings) {
    std::string mode = settings.syncMode;
    std::expected<void, std::string> synced;
    auto ran = run_in_turn(context.changes, [&] {
        if (auto now = store::get_settings(context)) {
            mode = now->syncMode;
        }
        synced = set_cloud_sync(context, mode == "pro_cloud");
    });
    if (!ran) {
        synced = std::unexpected(std::move(ran.error()));
    }
    const bool enabled = mode == "pro_cloud";
    if (synced) {
        drop_kept_sign_in_failure(context);
    }
    tell_pages(context, mode);
    if (!synced) {
        return std::unexpected(policy_step_failed(
            enabled ? "Signed in to TORLU, but cloud sync could not be turned on"
                    : "Signed in to TORLU, but cloud sync could not be turned off",
            synced.error()));
    }
    return {};
}

// The policy changes after the commit, with no database lock held: it is another process's file
// too, and its lock may be kept by another writer. The user is signed out whatever happens there.
//
// The credential lock comes before the turn among the changes: a sign-in's exchange holds the lock
// through its network request and then waits for its own turn, so a logout that held the turn
// while it waited for the lock would keep both from going on.
std::expected<UserSettings, std::string> logout_account(Context& context) {
    auto lock = lock_credentials_after_this_process(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    SignedOutShortOfMemory short_of_memory;
    std::expected<UserSettings, std::string> answer;
    auto ran = run_in_turn(context.changes, [&] {
        if (auto signed_out = sign_out_of_account(context); !signed_out) {
            answer = std::unexpected(std::move(signed_out.error()));
            return;
        }
        answer = finish_logout(context, short_of_memory);
    });
    if (!ran) {
        return std::unexpected(turn_not_had(std::move(ran.error())));
    }
    return answer;
}

std::expected<void, std::string> settle_owed_sync_off(Context& context) {
    if (!sync_off_owed(context)) {
        return {};
    }
    if (!policy::load_policy(context.env).cloud_sync_enabled) {
        clear_owed_sync_off(context);
        return {};
    }
    if (auto synced = turn_sync_off_after_logout(context); !synced) {
        return synced;
    }
    drop_kept_sign_in_failure(context);
    tell_pages(context, "local_only");
    return {};
}

}  // namespace torlu::cloud
