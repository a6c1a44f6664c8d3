#pragma once

#include <string>
#include <string_view>

#include "context/context.h"
#include "platform/environment.h"

// The ready-made configuration with which an assistant client reaches the assistant server:
// started on this machine against the local database, or called at the cloud service with a
// personal token.
namespace torlu::cloud {

inline constexpr std::string_view kMcpServerProgram = "OrvaneTorlu.McpServer.exe";
inline constexpr std::string_view kTokenPlaceholder = "<YOUR_OT_MCP_TOKEN>";

// The cloud service's assistant endpoint: the service address from ORVANE_CLOUD_SYNC_URL when
// it is a valid service address (https, or http on a loopback host), else the built-in one,
// without trailing "/", followed by "/mcp". An assistant client is handed a bearer token for
// this address, so it never names a plain-http address elsewhere.
std::string remote_mcp_address(const platform::Environment& env);

// Body of `get_mcp_config_snippet`: the `mcp` document for OpenCode (`client` in any letter
// case), the `mcpServers` document for every other client; the remote form when `mode` is
// "remote" in any letter case, else the local one. Pretty JSON, keys in byte order, two blanks
// per level, no line break at the end. Never fails.
std::string get_mcp_config_snippet(Context& context, std::string_view client,
                                   std::string_view mode);

}  // namespace torlu::cloud
