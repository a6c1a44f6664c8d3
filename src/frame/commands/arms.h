/*
 * Declares one arm per page command. Each takes a `Call` and answers with a `CommandAnswer`, the
 * JSON value or error text the page receives. Each group below is defined in its own source file.
 * An arm reads and checks the arguments, and the body it calls does the work. Arms with no
 * arguments pass the body's result straight to `to_answer`. The rest read their keys through
 * `call_with`, except the window arms, which first look up the window whose page made the call.
 */
#pragma once

#include "frame/commands/command_table.h"

// The arms of the command table, one per command, grouped by the module that holds the body.
namespace torlu::commands::arms {

// Work memory.
CommandAnswer list_work_threads(const Call& call);
CommandAnswer get_threads_by_bucket(const Call& call);
CommandAnswer get_open_loops(const Call& call);
// Reads `threadId` as text and `hours` as an integer, in that order.
CommandAnswer snooze_thread(const Call& call);
CommandAnswer mark_thread_closed(const Call& call);
CommandAnswer reopen_thread(const Call& call);
CommandAnswer get_thread_detail(const Call& call);
CommandAnswer restore_workspace(const Call& call);
CommandAnswer restore_snapshot(const Call& call);
CommandAnswer resume_thread(const Call& call);
CommandAnswer open_single_uri(const Call& call);
CommandAnswer copy_thread_context(const Call& call);
CommandAnswer send_brief_to_orvane(const Call& call);
CommandAnswer get_daily_brief(const Call& call);
CommandAnswer list_timeline_snapshots(const Call& call);
// Takes no arguments, so any argument set is accepted.
CommandAnswer wipe_local_history(const Call& call);
CommandAnswer export_encrypted_ledger(const Call& call);

// Settings row.
CommandAnswer get_settings(const Call& call);
// The whole settings record arrives under the one key `settings`.
CommandAnswer save_settings(const Call& call);

// Collector control and privacy views.
CommandAnswer set_capture_paused(const Call& call);
CommandAnswer set_collector_state(const Call& call);
CommandAnswer get_morning_report_pref(const Call& call);
CommandAnswer set_morning_report_pref(const Call& call);
CommandAnswer get_collector_health(const Call& call);
CommandAnswer get_vault_policy(const Call& call);
CommandAnswer update_vault_policy(const Call& call);
CommandAnswer update_gate_policy(const Call& call);
CommandAnswer get_capture_primitives(const Call& call);
CommandAnswer toggle_capture_primitive(const Call& call);
CommandAnswer get_privacy_stats(const Call& call);

// Cloud account and assistant integration.
CommandAnswer ask_torlu(const Call& call);
CommandAnswer get_mcp_status(const Call& call);
CommandAnswer get_mcp_config_snippet(const Call& call);
CommandAnswer issue_personal_mcp_token(const Call& call);
CommandAnswer logout_account(const Call& call);
CommandAnswer start_browser_login(const Call& call);
// This and the next arm apply the account's sync mode after a successful sign-in.
CommandAnswer complete_pairing_code(const Call& call);
CommandAnswer complete_auth_callback(const Call& call);

// Windows.
CommandAnswer open_main_window(const Call& call);
CommandAnswer open_spotlight_window(const Call& call);
// Each of these three fails with "window not found" when the calling window has gone away.
CommandAnswer window_close(const Call& call);
CommandAnswer window_minimize(const Call& call);
CommandAnswer window_toggle_maximize(const Call& call);

}  // namespace torlu::commands::arms
