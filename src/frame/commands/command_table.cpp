#include "frame/commands/command_table.h"

#include <algorithm>
#include <array>

#include "frame/commands/arms.h"

namespace torlu::commands {
namespace {

constexpr std::string_view kSignInInterrupted = "TORLU sign-in was interrupted";
constexpr std::string_view kPairingInterrupted = "TORLU pairing was interrupted";

// Sorted by name, so a lookup is a binary search over exact bytes.
constexpr std::array kCommands = {
    CommandEntry{"ask_torlu", &arms::ask_torlu, {}},
    // Two names for one body: the vault view and the settings view both offer the wipe.
    CommandEntry{"clear_local_vault", &arms::wipe_local_history, {}},
    CommandEntry{"complete_auth_callback", &arms::complete_auth_callback, kSignInInterrupted},
    CommandEntry{"complete_pairing_code", &arms::complete_pairing_code, kPairingInterrupted},
    CommandEntry{"copy_thread_context", &arms::copy_thread_context, {}},
    CommandEntry{"export_encrypted_ledger", &arms::export_encrypted_ledger, {}},
    CommandEntry{"get_capture_primitives", &arms::get_capture_primitives, {}},
    CommandEntry{"get_collector_health", &arms::get_collector_health, {}},
    CommandEntry{"get_daily_brief", &arms::get_daily_brief, {}},
    CommandEntry{"get_mcp_config_snippet", &arms::get_mcp_config_snippet, {}},
    CommandEntry{"get_mcp_status", &arms::get_mcp_status, {}},
    CommandEntry{"get_morning_report_pref", &arms::get_morning_report_pref, {}},
    CommandEntry{"get_open_loops", &arms::get_open_loops, {}},
    CommandEntry{"get_privacy_stats", &arms::get_privacy_stats, {}},
    CommandEntry{"get_settings", &arms::get_settings, {}},
    CommandEntry{"get_thread_detail", &arms::get_thread_detail, {}},
    CommandEntry{"get_threads_by_bucket", &arms::get_threads_by_bucket, {}},
    CommandEntry{"get_vault_policy", &arms::get_vault_policy, {}},
    CommandEntry{"issue_personal_mcp_token", &arms::issue_personal_mcp_token, {}},
    CommandEntry{"list_timeline_snapshots", &arms::list_timeline_snapshots, {}},
    CommandEntry{"list_work_threads", &arms::list_work_threads, {}},
    CommandEntry{"logout_account", &arms::logout_account, {}},
    CommandEntry{"mark_thread_closed", &arms::mark_thread_closed, {}},
    CommandEntry{"open_main_window", &arms::open_main_window, {}},
    CommandEntry{"open_single_uri", &arms::open_single_uri, {}},
    CommandEntry{"open_spotlight_window", &arms::open_spotlight_window, {}},
    CommandEntry{"reopen_thread", &arms::reopen_thread, {}},
    CommandEntry{"restore_snapshot", &arms::restore_snapshot, {}},
    CommandEntry{"restore_workspace", &arms::restore_workspace, {}},
    CommandEntry{"resume_thread", &arms::resume_thread, {}},
    CommandEntry{"save_settings", &arms::save_settings, {}},
    CommandEntry{"send_brief_to_orvane", &arms::send_brief_to_orvane, {}},
    CommandEntry{"set_capture_paused", &arms::set_capture_paused, {}},
    CommandEntry{"set_collector_state", &arms::set_collector_state, {}},
    CommandEntry{"set_morning_report_pref", &arms::set_morning_report_pref, {}},
    CommandEntry{"snooze_thread", &arms::snooze_thread, {}},
    CommandEntry{"start_browser_login", &arms::start_browser_login, kSignInInterrupted},
    CommandEntry{"toggle_capture_primitive", &arms::toggle_capture_primitive, {}},
    CommandEntry{"update_gate_policy", &arms::update_gate_policy, {}},
    CommandEntry{"update_vault_policy", &arms::update_vault_policy, {}},
    CommandEntry{"window_close", &arms::window_close, {}},
    CommandEntry{"window_minimize", &arms::window_minimize, {}},
    CommandEntry{"window_toggle_maximize", &arms::window_toggle_maximize, {}},
    CommandEntry{"wipe_local_history", &arms::wipe_local_history, {}},
};

static_assert(std::ranges::is_sorted(kCommands, {}, &CommandEntry::name),
              "the command table must stay sorted for its binary search");

}  // namespace

std::span<const CommandEntry> command_table() {
    return kCommands;
}

const CommandEntry* find_command(std::string_view name) {
    const auto found = std::ranges::lower_bound(kCommands, name, {}, &CommandEntry::name);
    if (found == kCommands.end() || found->name != name) {
        return nullptr;
    }
    return &*found;
}

}  // namespace torlu::commands
