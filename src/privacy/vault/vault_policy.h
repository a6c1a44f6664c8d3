#pragma once

#include <string_view>

#include "context/context.h"
#include "policy/policy_file.h"
#include "privacy/views/privacy_views.h"

namespace torlu::privacy {

// What the vault view shows besides the policy itself.
struct VaultSurroundings {
    bool sync_secrets_present = false;
    bool host_manifest_present = false;
    double sqlite_mb = 0.0;
};

// The vault view of a policy. Older wordings of an exclusion's policy are shown under their
// current names; the file keeps what it holds.
VaultPolicy build_vault_policy(const policy::PolicyFile& policy,
                               const VaultSurroundings& surroundings);

// The surroundings as they are now.
VaultSurroundings vault_surroundings(Context& context);

std::string_view current_exclusion_wording(std::string_view stored);

// Body of `get_vault_policy`: reads the policy without the lock and never fails.
VaultPolicy get_vault_policy(Context& context);

}  // namespace torlu::privacy
