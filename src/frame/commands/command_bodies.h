#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "context/context.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "records/user_settings.h"

// The command bodies that live with the work memory, the privacy views and the cloud account.
// The command table reaches them only through these functions, so each one is wired to its own
// module in one place (work_memory_bodies.cpp, privacy_bodies.cpp, pending_bodies.cpp). Records
// travel in their JSON form.
namespace torlu::bodies {

template <typename T>
using Outcome = std::expected<T, std::string>;

// Work memory.
Outcome<OrderedJson> list_work_threads(Context& context, const std::optional<std::string>& filter);
Outcome<OrderedJson> get_threads_by_bucket(Context& context, const std::string& bucket,
                                           const std::optional<std::string>& search_query);
Outcome<OrderedJson> get_open_loops(Context& context, double min_priority);
Outcome<std::int64_t> snooze_thread(Context& context, const std::string& thread_id,
                                    std::int64_t hours);
Outcome<void> mark_thread_closed(Context& context, const std::string& thread_id);
Outcome<void> reopen_thread(Context& context, const std::string& thread_id);
Outcome<OrderedJson> get_thread_detail(Context& context, const std::string& thread_id);
Outcome<OrderedJson> restore_workspace(Context& context, const std::string& thread_id,
                                       const std::optional<std::string>& snapshot_id);
Outcome<OrderedJson> restore_snapshot(Context& context, const std::vector<std::string>& uris,
                                      const std::optional<std::string>& thread_id,
                                      const std::optional<std::string>& snapshot_id);
// The summary text of restoring the thread's workspace without a snapshot.
Outcome<std::string> resume_thread(Context& context, const std::string& thread_id);
Outcome<void> open_single_uri(Context& context, const std::string& uri);
Outcome<std::string> copy_thread_context(Context& context, const std::string& thread_id);
Outcome<std::string> send_brief_to_orvane(Context& context,
                                          const std::optional<std::string>& thread_id);
Outcome<OrderedJson> get_daily_brief(Context& context, const std::string& date_iso);
Outcome<OrderedJson> list_timeline_snapshots(Context& context, const std::string& date_iso);
// Also the body of `clear_local_vault`.
Outcome<void> wipe_local_history(Context& context);
// The path of the export file.
Outcome<std::string> export_encrypted_ledger(Context& context);

// Privacy views and collector health.
Outcome<OrderedJson> get_collector_health(Context& context);
Outcome<OrderedJson> get_vault_policy(Context& context);
Outcome<OrderedJson> update_vault_policy(Context& context, const OrderedJson& patch);
Outcome<void> update_gate_policy(Context& context, const policy::GatePolicy& policies);
Outcome<OrderedJson> get_capture_primitives(Context& context);
Outcome<void> toggle_capture_primitive(Context& context, const std::string& id, bool enabled);
Outcome<bool> set_morning_report_pref(Context& context, bool enabled);
Outcome<OrderedJson> get_privacy_stats(Context& context);

// Cloud account, assistant and MCP integration.
Outcome<OrderedJson> ask_torlu(Context& context, const std::string& query);
Outcome<OrderedJson> get_mcp_status(Context& context);
Outcome<std::string> get_mcp_config_snippet(Context& context, const std::string& client,
                                            const std::string& mode);
Outcome<std::string> issue_personal_mcp_token(Context& context,
                                              const std::optional<std::string>& label);
Outcome<UserSettings> logout_account(Context& context);
// The blocking work of the three sign-in commands; they run on a worker thread.
Outcome<std::string> start_browser_login(Context& context, const std::string& provider);
Outcome<UserSettings> complete_pairing_code(Context& context, const std::string& code);
Outcome<UserSettings> complete_auth_callback(Context& context, const std::string& deep_link_url);
// Brings the policy's cloud-sync switch in line with a completed sign-in and tells the pages.
Outcome<void> apply_sync_mode(Context& context, const UserSettings& settings);

}  // namespace torlu::bodies
