#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "context/context.h"
#include "records/json_fwd.h"
#include "records/user_settings.h"

// The few command bodies that are more than one call into a lower module: they compose work of
// several modules, or hand a lower module what only the program's frame holds (the tray icons).
namespace torlu::commands::glue {

// Writes the settings row and brings the collector policy in line (cloud sync from the row's
// stored sync mode; the row's pause in force pauses the collector, its end resumes a paused one),
// both or neither; then tells the pages and answers the stored row. Once saved, a row that cannot
// be read back, or memory that runs short, is answered as a save made.
std::expected<UserSettings, std::string> save_settings(Context& context,
                                                       const UserSettings& settings);
// `save_settings` and the logout, answering in their JSON form, made here so that memory that
// runs short for it is answered as the change made.
std::expected<OrderedJson, std::string> answer_save_settings(Context& context,
                                                             const UserSettings& settings);
std::expected<OrderedJson, std::string> answer_logout(Context& context);

// A completed sign-in brings the policy's cloud sync in line with the account; when that fails
// the failure is the answer, although the sign-in itself is stored.
std::expected<UserSettings, std::string> complete_pairing_code(Context& context,
                                                               const std::string& code);
std::expected<UserSettings, std::string> complete_auth_callback(Context& context,
                                                                const std::string& deep_link);

// Read without the policy lock: a reader that meets a half-written file gets the defaults.
bool get_morning_report_pref(Context& context);

// The collector-state changes relabel the tray with the icons it started with.
std::expected<void, std::string> set_capture_paused(Context& context, std::int64_t minutes);
std::expected<void, std::string> set_collector_state(Context& context, const std::string& state);
// Answers the saved policy's vault view in its JSON form, made here so that memory that runs
// short for it is answered as a change saved.
std::expected<OrderedJson, std::string> update_vault_policy(Context& context,
                                                            const OrderedJson& patch);

}  // namespace torlu::commands::glue
