/*
 * Builds the JSON configuration an assistant client uses to reach the assistant server, either as
 * a program started on this machine with the database path in its environment, or as a remote
 * endpoint with a bearer placeholder. get_mcp_config_snippet picks the top-level key from the
 * client and the entry shape from the mode, server_entry fills in the fields, and
 * remote_mcp_address derives the endpoint from the environment.
 */
#include "cloud/assistants/config_snippet.h"

#include "cloud/service_url.h"
#include "platform/utf8_lossy.h"
#include "records/json.h"
#include "records/text.h"
#include "store/database.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kServerKey = "orvane-torlu";
constexpr std::string_view kDatabaseVariable = "ORVANE_TORLU_DB";

// Strips every trailing slash, so a base ending in "//" loses both and appending "/mcp" leaves a
// single slash.
std::string without_trailing_slashes(std::string address) {
    while (address.ends_with('/')) {
        address.pop_back();
    }
    return address;
}

std::string bearer_placeholder() {
    return "Bearer " + std::string(kTokenPlaceholder);
}

// `Json` keeps its keys in byte order, which is the order the documents are written in.
Json server_entry(bool opencode, bool remote, const std::string& server_path,
                  const std::string& database_path, const std::string& remote_address) {
    Json entry = Json::object();
    // The remote form carries no local paths; the client authenticates with the token the user
    // puts in place of the placeholder.
    if (remote) {
        entry["headers"] = {{"Authorization", bearer_placeholder()}};
        entry["url"] = remote_address;
        if (opencode) {
            entry["enabled"] = true;
            entry["type"] = "remote";
        } else {
            entry["transport"] = "streamable-http";
        }
        return entry;
    }
    // The local form hands the database location to the started server through this environment
    // variable, so it reads the same database file as this application.
    const Json environment = {{kDatabaseVariable, database_path}};
    if (opencode) {
        entry["command"] = Json::array({server_path});
        entry["enabled"] = true;
        entry["environment"] = environment;
        entry["type"] = "local";
    } else {
        entry["args"] = Json::array();
        entry["command"] = server_path;
        entry["env"] = environment;
    }
    return entry;
}

}  // namespace

std::string remote_mcp_address(const platform::Environment& env) {
    std::string base(default_service_url());
    // A blank or invalid override falls back to the built-in address instead of failing.
    if (auto configured = env.get(kServiceUrlVariable);
        configured && !text::trim(*configured).empty()) {
        if (auto validated = validate_service_url(*configured)) {
            base = validated->href();
        }
    }
    return without_trailing_slashes(std::move(base)) + "/mcp";
}

std::string get_mcp_config_snippet(Context& context, std::string_view client,
                                   std::string_view mode) {
    // The client is lowercased with text::to_lower but the mode with text::to_ascii_lower; any
    // client other than this one name gets the mcpServers document.
    const bool opencode = text::to_lower(client) == "opencode";
    const bool remote = text::to_ascii_lower(mode) == "remote";
    // Paths go through lossy UTF-8 conversion, so a path with characters that cannot be converted
    // still yields a document rather than an error.
    const std::string server_path = platform::to_utf8_lossy(
        (context.database.app_data_dir() / "bin" / std::string(kMcpServerProgram)).string());
    const std::string database_path =
        platform::to_utf8_lossy(context.database.database_path().string());
    const Json document = {
        {opencode ? "mcp" : "mcpServers",
         {{kServerKey, server_entry(opencode, remote, server_path, database_path,
                                    remote ? remote_mcp_address(context.env) : std::string())}}}};
    return to_pretty_text(document);
}

}  // namespace torlu::cloud
