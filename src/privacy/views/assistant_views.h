#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "records/record_json.h"

// View records of the assistant integration. They sit with the privacy views because the
// assistant status carries the approval gates of the collector policy. Each declares its JSON
// form beside it.
namespace torlu {

struct McpClient {
    std::string id;
    std::string name;
    bool connected = false;
    std::uint64_t toolCount = 0;
    std::string description;
    std::vector<std::string> tools;
};
TORLU_DECLARE_RECORD_JSON(McpClient)

struct McpStatus {
    std::uint32_t daemonPid = 0;
    std::vector<McpClient> clients;
    policy::GatePolicy policies;
    std::optional<std::string> lastHandoffMessage;
};
TORLU_DECLARE_RECORD_JSON(McpStatus)

}  // namespace torlu
