/*
 * Holds the application's one command table: a constexpr array of rows built with `command<>`,
 * each joining a name, a body, its argument readers and the place it runs. Rows that change stored
 * state run on the change lane, so they are made one at a time. Reads and cloud calls run on a
 * worker, and opening URIs runs on the opener worker. Window operations run on the UI thread.
 * `find_command` binary-searches the array by exact name, and `command_table` hands out all of it.
 * The compile-time sort check is what keeps that search correct as rows are added.
 */
#include "frame/commands/command_table.h"

#include <algorithm>
#include <array>

#include "cloud/ask/ask_command.h"
#include "cloud/assistants/config_snippet.h"
#include "cloud/assistants/mcp_status.h"
#include "cloud/assistants/personal_token.h"
#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/commands/command_glue.h"
#include "frame/commands/command_row.h"
#include "frame/status/database_status.h"
#include "frame/status/sign_in_failure.h"
#include "frame/status/tray_action_refusal.h"
#include "frame/windows/window_commands.h"
#include "privacy/health/collector_health.h"
#include "privacy/stats/privacy_stats.h"
#include "privacy/vault/capture_primitives.h"
#include "privacy/vault/policy_switches.h"
#include "privacy/vault/vault_policy.h"
#include "store/brief/daily_brief.h"
#include "store/detail/thread_detail.h"
#include "store/history/export_ledger.h"
#include "store/history/wipe_history.h"
#include "store/restore/handoff.h"
#include "store/restore/restore_snapshot.h"
#include "store/restore/restore_workspace.h"
#include "store/settings_row.h"
#include "store/status/thread_status.h"
#include "store/threads/thread_commands.h"
#include "store/timeline/list_timeline_snapshots.h"

namespace torlu::commands {
namespace {

// Short local names for the RunsOn places, so that each row's placement reads as one word after
// its readers.
constexpr auto ui_thread = RunsOn::ui_thread;
constexpr auto worker = RunsOn::worker;
constexpr auto opener_worker = RunsOn::opener_worker;
constexpr auto change_lane = RunsOn::change_lane;

// Answered only by the sign-in rows when their work ends without a result: the browser login and
// the auth callback share the first text, and pairing by code has its own.
constexpr std::string_view kSignInInterrupted = "TORLU sign-in was interrupted";
constexpr std::string_view kPairingInterrupted = "TORLU pairing was interrupted";

// Each command is declared here and nowhere else: name, body, argument readers in the order the
// body takes them, where it runs and, for the sign-ins, the text answered when the work ends
// without a result. The body's result becomes the answer by its type (see answer.h).
//
// Sorted by name, so a lookup is a binary search over exact bytes.
constexpr std::array kCommands = {
    command<"ask_torlu", &cloud::ask_torlu, arg::Text<"query">>(worker),
    // Two names for one body: the vault view and the settings view both offer the wipe.
    command<"clear_local_vault", &store::wipe_local_history>(change_lane),
    command<"close_sign_in_notice", &close_sign_in_notice, arg::Text<"text">>(worker),
    command<"complete_auth_callback", &glue::complete_auth_callback, arg::Text<"deepLinkUrl">>(
        worker, kSignInInterrupted),
    command<"complete_pairing_code", &glue::complete_pairing_code, arg::Text<"code">>(
        worker, kPairingInterrupted),
    command<"copy_thread_context", &store::copy_thread_context, arg::Text<"threadId">>(worker),
    command<"export_encrypted_ledger", &store::export_encrypted_ledger>(worker),
    command<"get_capture_primitives", &privacy::get_capture_primitives>(worker),
    command<"get_collector_health", &privacy::get_collector_health>(worker),
    command<"get_daily_brief", &store::get_daily_brief, arg::Text<"dateIso">>(worker),
    command<"get_database_status", &get_database_status>(worker),
    command<"get_mcp_config_snippet", &cloud::get_mcp_config_snippet, arg::Text<"client">,
            arg::Text<"mode">>(worker),
    command<"get_mcp_status", &cloud::get_mcp_status>(worker),
    command<"get_morning_report_pref", &glue::get_morning_report_pref>(worker),
    command<"get_open_loops", &store::get_open_loops, arg::Number<"minPriority">>(worker),
    command<"get_privacy_stats", &privacy::get_privacy_stats>(worker),
    command<"get_settings", &store::get_settings>(worker),
    command<"get_sign_in_notice", &sign_in_notice>(worker),
    command<"get_thread_detail", &store::get_thread_detail, arg::Text<"threadId">>(worker),
    command<"get_threads_by_bucket", &store::get_threads_by_bucket, arg::Text<"bucket">,
            arg::OptionalText<"searchQuery">>(worker),
    command<"get_vault_policy", &privacy::get_vault_policy>(worker),
    command<"issue_personal_mcp_token", &cloud::issue_personal_mcp_token,
            arg::OptionalText<"label">>(worker),
    command<"list_timeline_snapshots", &store::list_timeline_snapshots, arg::Text<"dateIso">>(
        worker),
    command<"list_work_threads", &store::list_work_threads, arg::OptionalText<"filter">>(worker),
    // Waits for the credential lock first (a sign-in's exchange may hold it while it waits for
    // its own turn), then makes its changes in turn.
    command<"logout_account", &glue::answer_logout>(worker),
    command<"mark_thread_closed", &store::mark_thread_closed, arg::Text<"threadId">>(change_lane),
    command<"open_main_window", &open_main_window, arg::OptionalText<"route">>(ui_thread),
    command<"open_single_uri", &store::open_single_uri, arg::Text<"uri">>(opener_worker),
    command<"open_spotlight_window", &open_spotlight_window>(ui_thread),
    command<"reopen_thread", &store::reopen_thread, arg::Text<"threadId">>(change_lane),
    command<"restore_snapshot", &store::restore_snapshot, arg::TextList<"uris">,
            arg::OptionalText<"threadId">, arg::OptionalText<"snapshotId">>(opener_worker),
    command<"restore_workspace", &store::restore_workspace, arg::Text<"threadId">,
            arg::OptionalText<"snapshotId">>(opener_worker),
    command<"resume_thread", &store::resume_thread, arg::Text<"threadId">>(opener_worker),
    command<"save_settings", &glue::answer_save_settings, arg::Settings<"settings">>(change_lane),
    command<"send_brief_to_orvane", &store::send_brief_to_orvane, arg::OptionalText<"threadId">>(
        worker),
    command<"set_capture_paused", &glue::set_capture_paused, arg::Integer<"minutes">>(change_lane),
    command<"set_collector_state", &glue::set_collector_state, arg::Text<"state">>(change_lane),
    command<"set_morning_report_pref", &privacy::set_morning_report_pref, arg::Flag<"enabled">>(
        change_lane),
    command<"snooze_thread", &store::snooze_thread, arg::Text<"threadId">, arg::Integer<"hours">>(
        change_lane),
    command<"start_browser_login", &cloud::begin_browser_login, arg::Text<"provider">>(
        worker, kSignInInterrupted),
    command<"take_tray_action_refusal", &take_tray_action_refusal>(worker),
    command<"toggle_capture_primitive", &privacy::toggle_capture_primitive, arg::Text<"id">,
            arg::Flag<"enabled">>(change_lane),
    command<"update_gate_policy", &privacy::update_gate_policy, arg::Gates<"policies">>(
        change_lane),
    command<"update_vault_policy", &glue::update_vault_policy, arg::Value<"patch">>(change_lane),
    command<"window_close", &window_close, arg::CallingWindow>(ui_thread),
    command<"window_minimize", &window_minimize, arg::CallingWindow>(ui_thread),
    command<"window_toggle_maximize", &window_toggle_maximize, arg::CallingWindow>(ui_thread),
    command<"wipe_local_history", &store::wipe_local_history>(change_lane),
};

// Checked with the same projection that `find_command` searches by, so a row added out of order
// fails the build instead of breaking lower_bound's precondition and making some names unfindable
// at run time. Equal neighbours pass this check; for a name given twice, the lookup would return
// the first of the two rows.
static_assert(std::ranges::is_sorted(kCommands, {}, &CommandEntry::name),
              "the command table must stay sorted for its binary search");

}  // namespace

// The whole table in its sorted order. The span views the static array itself, so it stays valid
// for the life of the program.
std::span<const CommandEntry> command_table() {
    return kCommands;
}

// Returns the row for an exactly matching, case-sensitive name, or nullptr when there is none. An
// empty name lands on the first row, fails the comparison below and so also gives nullptr.
const CommandEntry* find_command(std::string_view name) {
    // lower_bound compares names as bytes and yields the first row whose name is not less than the
    // one asked for, or the end when every name is less.
    const auto found = std::ranges::lower_bound(kCommands, name, {}, &CommandEntry::name);
    // A near miss lands on a neighbour rather than on nothing: "get_setting" sorts just before
    // "get_settings", so the search stops there, the names differ, and the answer is nullptr. A
    // name past "wipe_local_history" gives the end instead.
    if (found == kCommands.end() || found->name != name) {
        return nullptr;
    }
    // A pointer into the static array rather than to a copy, so a caller may keep it for as long
    // as the program runs.
    return &*found;
}

}  // namespace torlu::commands
