#include "frame/commands/command_glue.h"

#include <functional>
#include <new>

#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/commands/guarded_answer.h"
#include "frame/startup/tray_icons.h"
#include "frame/status/sign_in_failure.h"
#include "policy/policy_file.h"
#include "privacy/collector_rows.h"
#include "privacy/collector_state.h"
#include "privacy/kept_collector_state.h"
#include "privacy/owed_collector_state.h"
#include "privacy/vault/vault_patch.h"
#include "records/json.h"
#include "records/json_form.h"
#include "store/database_refusal.h"
#include "store/database_step.h"
#include "store/settings_row.h"

namespace torlu::commands::glue {
namespace {

constexpr std::string_view kSettingsSavedShortOfMemory =
    "The settings were saved, but not enough memory was left to show them";

// The settings as stored, once saved: the save is made by now, so an answer that cannot be read
// back still says it was. `short_of_memory` was made before the save, while memory was there.
std::expected<UserSettings, std::string> saved_settings(Context& context, std::int64_t now,
                                                        std::string& short_of_memory) {
    try {
        (void)context.shell.emit("torlu-state-changed", Json{{"updatedAt", now}});
        auto stored = store::get_settings(context);
        if (!stored) {
            return std::unexpected("The settings were saved, but could not be shown: " +
                                   stored.error());
        }
        return stored;
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::move(short_of_memory));
    }
}

// Runs once the sign-in's own work has let go of the credential lock, so the policy lock is
// never taken inside it.
std::expected<UserSettings, std::string> with_sync_mode_applied(
    Context& context, std::expected<UserSettings, std::string> signed_in) {
    if (!signed_in) {
        return signed_in;
    }
    if (auto applied = cloud::apply_sync_mode(context, *signed_in); !applied) {
        return std::unexpected(applied.error());
    }
    return signed_in;
}

// Closes a kept notice once a change has been made; short of memory for it, the notice stays
// until the next change or start settles it, and the change's answer still says it was made.
void close_sync_notice_quietly(const std::function<void()>& close) {
    try {
        close();
    } catch (const std::bad_alloc&) {
        // Left for the next change or start.
    }
}

// The Vault's switch settles a sign-in's or a logout's notice that sync could not follow only
// where it sets what the account has: on for a cloud account, off for any other.
void close_sync_notice_if_settled(Context& context, bool sync_enabled) {
    auto settings = store::get_settings(context);
    if (settings && (settings->syncMode == "pro_cloud") == sync_enabled) {
        close_sync_notice(context, settings->syncMode);
    }
}

}  // namespace

std::expected<UserSettings, std::string> save_settings(Context& context,
                                                       const UserSettings& settings) {
    const std::int64_t now = context.clock.now_unix();
    std::string short_of_memory(kSettingsSavedShortOfMemory);
    const auto database_path = context.database.database_path();
    const auto refused = [&](std::string_view reason) {
        return std::unexpected(store::database_refusal(database_path, reason));
    };
    // The sync mode the row keeps, and whether the save changed the policy's sync setting.
    std::string sync_mode;
    bool sync_changed = false;
    // The row is written under the policy's locks, once the file is taken, in a transaction that
    // commits only once the file is saved: a save refused anywhere leaves the row, the file and
    // the pages as they were. The sync mode and the pause are the row's own, never the page's:
    // the policy's sync setting follows the mode the row keeps. The collector's state is the
    // file's, which the collector obeys and a save never asks to change: the rows are brought in
    // line with it, should a change that the database missed have left them behind (with the
    // pause that change carried). A file made anew carries the state the rows hold.
    auto changed = privacy::change_policy_with_step_keeping_state(
        context, [&](policy::PolicyFile& policy) -> policy::StepResult {
            auto connection = context.database.open();
            if (!connection) {
                return refused(connection.error());
            }
            auto step = store::DatabaseStep::begin(std::move(*connection), database_path);
            if (!step) {
                return refused(step.error());
            }
            store::Connection& rows = (*step)->connection();
            auto kept = store::write_settings(rows, settings, now);
            if (!kept) {
                return refused(kept.error());
            }
            if (const auto state = collector_state_named(policy.collector_state.text())) {
                const auto owed = privacy::owed_collector_state(context.state);
                if (auto aligned = privacy::align_collector_rows_on(rows, *state, now, owed);
                    !aligned) {
                    return refused(aligned.error());
                }
            }
            const bool sync_enabled = kept->sync_mode != "local_only";
            sync_changed = policy.cloud_sync_enabled != sync_enabled;
            policy.cloud_sync_enabled = sync_enabled;
            sync_mode = kept->sync_mode;
            return std::move(*step);
        });
    if (!changed) {
        // Its rows may have been brought in line and then not committed.
        context.state.collector_rows_unsure = true;
        return std::unexpected(std::move(changed.error()));
    }
    if (sync_changed) {
        close_sync_notice_quietly([&] { close_sync_notice(context, sync_mode); });
    }
    return saved_settings(context, now, short_of_memory);
}

std::expected<OrderedJson, std::string> answer_save_settings(Context& context,
                                                             const UserSettings& settings) {
    std::string short_of_memory(kSettingsSavedShortOfMemory);
    auto saved = save_settings(context, settings);
    if (!saved) {
        return std::unexpected(std::move(saved.error()));
    }
    return shown_or_said_made(*saved, short_of_memory);
}

std::expected<OrderedJson, std::string> answer_logout(Context& context) {
    std::string short_of_memory(cloud::kSignedOutShortOfMemory);
    auto signed_out = cloud::logout_account(context);
    if (!signed_out) {
        return std::unexpected(std::move(signed_out.error()));
    }
    return shown_or_said_made(*signed_out, short_of_memory);
}

std::expected<UserSettings, std::string> complete_pairing_code(Context& context,
                                                               const std::string& code) {
    return with_sync_mode_applied(context, cloud::submit_pairing_code(context, code));
}

std::expected<UserSettings, std::string> complete_auth_callback(Context& context,
                                                                const std::string& deep_link) {
    return with_sync_mode_applied(context, cloud::accept_auth_callback(context, deep_link));
}

bool get_morning_report_pref(Context& context) {
    return policy::load_policy(context.env).morning_report_enabled;
}

std::expected<void, std::string> set_capture_paused(Context& context, std::int64_t minutes) {
    return privacy::set_capture_paused(context, minutes, &tray_icon_png_for_state);
}

std::expected<void, std::string> set_collector_state(Context& context, const std::string& state) {
    return privacy::set_collector_state(context, state, &tray_icon_png_for_state);
}

std::expected<OrderedJson, std::string> update_vault_policy(Context& context,
                                                            const OrderedJson& patch) {
    std::string short_of_memory;
    bool sync_before = false;
    try {
        short_of_memory = privacy::saved_but_not_shown(context.env);
        sync_before = policy::load_policy(context.env).cloud_sync_enabled;
    } catch (const std::bad_alloc&) {
        return std::unexpected(privacy::left_for_want_of_memory(context.env));
    }
    auto updated = privacy::update_vault_policy(context, patch, &tray_icon_png_for_state);
    if (!updated) {
        return std::unexpected(std::move(updated.error()));
    }
    // The change is saved by now; an answer that memory runs short for must still say so.
    if (updated->cloudSyncEnabled != sync_before) {
        close_sync_notice_quietly(
            [&] { close_sync_notice_if_settled(context, updated->cloudSyncEnabled); });
    }
    return shown_or_said_made(*updated, short_of_memory);
}

}  // namespace torlu::commands::glue
