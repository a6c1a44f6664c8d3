#pragma once

#include <cstddef>
#include <string>

#include "policy/policy_file.h"

namespace torlu::testing {

// A policy whose file is exactly `bytes` long (one long exclusion label makes up the rest), with
// every switch and capture source on and the collector live: turning any of them off or pausing
// the collector makes the file longer.
inline policy::PolicyFile policy_of_size(std::size_t bytes) {
    policy::PolicyFile policy;
    policy.cloud_sync_enabled = true;
    for (const char* id : {"active_call_audio", "active_windows", "chrome_mv3", "clipboard_history",
                           "file_changes", "focus_cadence"}) {
        policy.primitives[id] = true;
    }
    policy.exclusions.push_back({"padding", "", "Excluded", true});
    const std::size_t without_label = policy::policy_to_text(policy).size();
    policy.exclusions.back().label = std::string(bytes - without_label, 'l');
    return policy;
}

}  // namespace torlu::testing
