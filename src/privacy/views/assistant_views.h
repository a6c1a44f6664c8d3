#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "records/record_json.h"

// View records of the assistant integration and of the answers to free-text questions. They sit
// with the privacy views because the assistant status carries the approval gates of the
// collector policy. Each declares its JSON form beside it.
namespace torlu {

struct McpClient {
    std::string id;
    std::string name;
    bool connected = false;
    std::uint64_t toolCount = 0;
    std::string description;
    std::vector<std::string> tools;
};
TORLU_RECORD_JSON(McpClient, id, name, connected, toolCount, description, tools)

struct McpStatus {
    std::uint32_t daemonPid = 0;
    std::vector<McpClient> clients;
    policy::GatePolicy policies;
    std::optional<std::string> lastHandoffMessage;
};
TORLU_RECORD_JSON(McpStatus, daemonPid, clients, policies, lastHandoffMessage)

struct DirectLink {
    std::string label;
    std::string uri;
    std::string kind;
};
TORLU_RECORD_JSON(DirectLink, label, uri, kind)

struct AskAnswer {
    std::string headline;
    std::string body;
    std::string goalReminder;
    std::optional<std::string> matchedThreadId;
    std::optional<std::string> matchedThreadTitle;
    std::vector<DirectLink> directLinks;
    bool hasExactMatch = false;
    std::string source;
    std::optional<std::string> aiBackend;
};
TORLU_RECORD_JSON(AskAnswer, headline, body, goalReminder, matchedThreadId, matchedThreadTitle,
                  directLinks, hasExactMatch, source, aiBackend)

}  // namespace torlu
