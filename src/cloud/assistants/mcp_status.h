#pragma once

#include <cstdint>

#include "context/context.h"
#include "policy/policy_file.h"
#include "privacy/views/assistant_views.h"

namespace torlu::cloud {

// What the assistant status is made of, read fresh on every call.
struct AssistantReadings {
    policy::PolicyFile policy;
    std::uint32_t collector_pid = 0;  // 0: no collector runs
    bool session_has_token = false;
    bool settings_in_cloud_mode = false;
};

// The three client cards, the collector's process id and the approval gates. The cloud card is
// connected while the policy lets the collector sync and the user is signed in or chose the
// cloud mode; the other two always are.
McpStatus mcp_status_from(const AssistantReadings& readings);

// Body of `get_mcp_status`: reads the policy file, the running processes, the saved session and
// the settings row, in that order, every one whatever the others gave. Never fails.
McpStatus get_mcp_status(Context& context);

}  // namespace torlu::cloud
