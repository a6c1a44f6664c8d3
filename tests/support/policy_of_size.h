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

// The default policy with `count` rules of the user's after its own three, each of the size
// users' rules have: 1,900 of them make a file of about 270 KB.
inline policy::PolicyFile policy_of_rules(const platform::Environment& env, int count) {
    policy::PolicyFile policy = policy::default_policy(env);
    for (int rule = 0; rule < count; ++rule) {
        const std::string number = std::to_string(10000 + rule).substr(1);
        policy.exclusions.push_back({"rule-" + number,
                                     "Exclusion for folder " + number + " of the user", "Excluded",
                                     true});
    }
    return policy;
}

}  // namespace torlu::testing
