#pragma once

#include <expected>
#include <string>

#include "context/context.h"
#include "policy/policy_file.h"

// The single-field changes of the collector policy that the Vault and Settings views make. Each
// is one locked load, change and save of the file.
namespace torlu::privacy {

// Replaces the three approval gates whole.
std::expected<void, std::string> update_gate_policy(Context& context,
                                                    const policy::GatePolicy& policies);

// Answers `enabled` once it is stored.
std::expected<bool, std::string> set_morning_report_pref(Context& context, bool enabled);

// Stores the switch under any id of at most kMaxPolicyIdBytes, also one outside the catalogue;
// screen captures are always stored off.
std::expected<void, std::string> toggle_capture_primitive(Context& context, const std::string& id,
                                                          bool enabled);

}  // namespace torlu::privacy
