#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "records/json.h"

// View records of the assistant integration and of the answers to free-text questions. They sit
// with the privacy views because the assistant status carries the approval gates of the
// collector policy. Same JSON rules: declaration order, every key present, null for an absent
// optional text.
namespace torlu {

struct McpClient {
    std::string id;
    std::string name;
    bool connected = false;
    std::uint64_t toolCount = 0;
    std::string description;
    std::vector<std::string> tools;
};

struct McpStatus {
    std::uint32_t daemonPid = 0;
    std::vector<McpClient> clients;
    policy::GatePolicy policies;
    std::optional<std::string> lastHandoffMessage;
};

struct DirectLink {
    std::string label;
    std::string uri;
    std::string kind;
};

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

OrderedJson mcp_client_to_json(const McpClient& client);
OrderedJson mcp_status_to_json(const McpStatus& status);
OrderedJson direct_link_to_json(const DirectLink& link);
OrderedJson ask_answer_to_json(const AskAnswer& answer);

// The same forms appended as compact text. The whole-result writers take the record over.
void serialize_mcp_client(const McpClient& client, std::string& out);
void serialize_mcp_status(McpStatus status, std::string& out);
void serialize_direct_link(const DirectLink& link, std::string& out);
void serialize_ask_answer(AskAnswer answer, std::string& out);

}  // namespace torlu
