#include "frame/commands/command_glue.h"

#include <new>

#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/commands/guarded_answer.h"
#include "frame/startup/tray_icons.h"
#include "policy/policy_file.h"
#include "privacy/collector_state.h"
#include "privacy/vault/vault_patch.h"
#include "records/json.h"
#include "records/json_form.h"
#include "store/database_step.h"
#include "store/settings_row.h"

namespace torlu::commands::glue {
namespace {

bool is_paused(std::int64_t paused_until, std::int64_t now) {
    return paused_until == -1 || paused_until > now;
}

constexpr std::string_view kSettingsSavedShortOfMemory =
    "The settings were saved, but not enough memory was left to show them";

// The settings as stored, once saved: the save is made by now, so an answer that cannot be read
// back still says it was.
std::expected<UserSettings, std::string> saved_settings(Context& context, std::int64_t now) {
    std::string short_of_memory(kSettingsSavedShortOfMemory);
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

}  // namespace

std::expected<UserSettings, std::string> save_settings(Context& context,
                                                       const UserSettings& settings) {
    const std::int64_t now = context.clock.now_unix();
    // The row is written under the policy's locks, once the file is taken, in a transaction that
    // commits only once the file is saved: a save refused anywhere leaves the row, the file and
    // the pages as they were. The sync mode and the pause are the row's own, never the page's:
    // the policy follows the ones the row keeps.
    auto changed = policy::change_policy_with_step(
        context.state, context.env, [&](policy::PolicyFile& policy) -> policy::StepResult {
            auto connection = context.database.open();
            if (!connection) {
                return std::unexpected(connection.error());
            }
            auto step = store::DatabaseStep::begin(std::move(*connection));
            if (!step) {
                return std::unexpected(step.error());
            }
            auto kept = store::write_settings((*step)->connection(), settings, now);
            if (!kept) {
                return std::unexpected(kept.error());
            }
            policy.cloud_sync_enabled = kept->sync_mode != "local_only";
            if (is_paused(kept->paused_until, now)) {
                policy.collector_state = CollectorState::paused;
            } else if (policy.collector_state == CollectorState::paused) {
                policy.collector_state = CollectorState::live;
            }
            return std::move(*step);
        });
    if (!changed) {
        return std::unexpected(std::move(changed.error()));
    }
    return saved_settings(context, now);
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
    try {
        short_of_memory = privacy::saved_but_not_shown(context.env);
    } catch (const std::bad_alloc&) {
        return std::unexpected(privacy::left_for_want_of_memory(context.env));
    }
    auto updated = privacy::update_vault_policy(context, patch, &tray_icon_png_for_state);
    if (!updated) {
        return std::unexpected(std::move(updated.error()));
    }
    // The change is saved by now; an answer that memory runs short for must still say so.
    return shown_or_said_made(*updated, short_of_memory);
}

}  // namespace torlu::commands::glue
