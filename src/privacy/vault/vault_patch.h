#pragma once

#include <expected>
#include <optional>
#include <string>

#include "context/context.h"
#include "policy/policy_file.h"
#include "privacy/collector_state.h"
#include "privacy/views/privacy_views.h"
#include "records/json_fwd.h"

namespace torlu::privacy {

// Applies the vault view's patch to a policy, key by key; a value of the wrong type, an unknown
// key or a patch that is not an object changes nothing, and an exclusion list with one rule
// that does not decode leaves the exclusions as they were. Returns the Private Shield switch
// when the patch set it.
std::optional<bool> apply_vault_patch(policy::PolicyFile& policy, const OrderedJson& patch);

// Body of `update_vault_policy`: refuses a patch with a hotkey, rule id, label or wording longer
// than any policy holds (nothing is changed); else saves the patched policy under the policy
// lock, the Private Shield switch included with its database rows (all or nothing, as
// `apply_collector_state` changes them), then, when the patch set that switch, tells the tray and
// the pages. Answers the vault view of the policy as saved. Where memory runs out, the error says
// whether the file was saved or left as it is.
std::expected<VaultPolicy, std::string> update_vault_policy(Context& context,
                                                            const OrderedJson& patch,
                                                            TrayIconLookup icons);

// The error of a change that memory ran short for before anything was saved.
std::string left_for_want_of_memory(const platform::Environment& env);

// The error of a change that was saved but could not be answered with for want of memory.
std::string saved_but_not_shown(const platform::Environment& env);

}  // namespace torlu::privacy
