/*
 * Checks get_mcp_config_snippet, which builds a JSON config document for an assistant client. The
 * local form launches the server executable with the database path in its environment. The remote
 * form points at the service's /mcp address with a placeholder bearer header. "opencode" gets the
 * "mcp" layout, while the other clients tested get the "mcpServers" layout. The expected texts are
 * written by hand with two-space indents and keys in alphabetical order, and json_escaped escapes
 * paths the same way JSON does, so the comparisons are byte for byte.
 */
#include "cloud/assistants/config_snippet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/json.h"
#include "support/test_context.h"

namespace torlu::cloud {
namespace {

// A text as it stands inside a JSON string: Windows paths hold backslashes.
std::string json_escaped(const std::string& text) {
    // Dumping a JSON string gives it quoted and escaped; cutting the first and last characters
    // keeps only the escaped body, so C:\a becomes C:\\a.
    const std::string quoted = nlohmann::json(text).dump();
    return quoted.substr(1, quoted.size() - 2);
}

struct ConfigSnippetTest : ::testing::Test {
    testing::TestContext t;
    // Expected locations of the server executable and database, built from the test directory.
    std::string server = json_escaped(
        (t.dir / "appdata" / "OrvaneTorlu" / "bin" / "OrvaneTorlu.McpServer.exe").string());
    std::string database = json_escaped((t.dir / "db" / "torlu.db").string());

    std::string snippet(std::string_view client, std::string_view mode) {
        return get_mcp_config_snippet(t.context, client, mode);
    }
};

std::string local_servers_text(const std::string& server, const std::string& database) {
    return "{\n"
           "  \"mcpServers\": {\n"
           "    \"orvane-torlu\": {\n"
           "      \"args\": [],\n"
           "      \"command\": \"" +
           server +
           "\",\n"
           "      \"env\": {\n"
           "        \"ORVANE_TORLU_DB\": \"" +
           database +
           "\"\n"
           "      }\n"
           "    }\n"
           "  }\n"
           "}";
}

std::string local_opencode_text(const std::string& server, const std::string& database) {
    return "{\n"
           "  \"mcp\": {\n"
           "    \"orvane-torlu\": {\n"
           "      \"command\": [\n"
           "        \"" +
           server +
           "\"\n"
           "      ],\n"
           "      \"enabled\": true,\n"
           "      \"environment\": {\n"
           "        \"ORVANE_TORLU_DB\": \"" +
           database +
           "\"\n"
           "      },\n"
           "      \"type\": \"local\"\n"
           "    }\n"
           "  }\n"
           "}";
}

std::string remote_servers_text(const std::string& url) {
    return "{\n"
           "  \"mcpServers\": {\n"
           "    \"orvane-torlu\": {\n"
           "      \"headers\": {\n"
           "        \"Authorization\": \"Bearer <YOUR_OT_MCP_TOKEN>\"\n"
           "      },\n"
           "      \"transport\": \"streamable-http\",\n"
           "      \"url\": \"" +
           url +
           "\"\n"
           "    }\n"
           "  }\n"
           "}";
}

std::string remote_opencode_text(const std::string& url) {
    return "{\n"
           "  \"mcp\": {\n"
           "    \"orvane-torlu\": {\n"
           "      \"enabled\": true,\n"
           "      \"headers\": {\n"
           "        \"Authorization\": \"Bearer <YOUR_OT_MCP_TOKEN>\"\n"
           "      },\n"
           "      \"type\": \"remote\",\n"
           "      \"url\": \"" +
           url +
           "\"\n"
           "    }\n"
           "  }\n"
           "}";
}

TEST_F(ConfigSnippetTest, FourDocumentsByteForByte) {
    // The built-in service address that is used when no override is set.
    const std::string url = "https://cloud.orvane-torlu.com/mcp";
    EXPECT_EQ(snippet("claude", "local"), local_servers_text(server, database));
    EXPECT_EQ(snippet("opencode", "local"), local_opencode_text(server, database));
    EXPECT_EQ(snippet("cursor", "remote"), remote_servers_text(url));
    EXPECT_EQ(snippet("opencode", "remote"), remote_opencode_text(url));
}

// Letter case is ignored but whitespace is not: "opencode " falls to the general layout. Any mode
// other than "remote" in some letter case gives the local form, including "", "remotely" and
// "anything".
TEST_F(ConfigSnippetTest, ClientAndModeInAnyLetterCase) {
    struct Case {
        std::string client;
        std::string mode;
        bool opencode;
        bool remote;
    };
    const std::vector<Case> cases = {
        {"OpenCode", "REMOTE", true, true},   {"OPENCODE", "Remote", true, true},
        {"opencode ", "remote", false, true}, {"", "", false, false},
        {"claude", "remotely", false, false}, {"cursor", "LOCAL", false, false},
        {"Cursor", "rEmOtE", false, true},    {"opencode", "anything", true, false},
    };
    const std::string url = "https://cloud.orvane-torlu.com/mcp";
    for (const auto& c : cases) {
        const std::string expected =
            c.remote ? (c.opencode ? remote_opencode_text(url) : remote_servers_text(url))
                     : (c.opencode ? local_opencode_text(server, database)
                                   : local_servers_text(server, database));
        EXPECT_EQ(snippet(c.client, c.mode), expected) << c.client << " / " << c.mode;
    }
}

TEST_F(ConfigSnippetTest, PathsAreEscapedAndFollowTheEnvironment) {
    // The database path comes from ORVANE_TORLU_DB as given. With LOCALAPPDATA, XDG_DATA_HOME and
    // HOME all unset, the server path starts from the current directory.
    t.env.set("ORVANE_TORLU_DB", "/data/we\"ird\\name/torlu.db");
    t.env.unset("LOCALAPPDATA");
    t.env.unset("XDG_DATA_HOME");
    t.env.unset("HOME");
    EXPECT_EQ(snippet("claude", "local"),
              local_servers_text(json_escaped((std::filesystem::path(".") / "OrvaneTorlu" / "bin" /
                                               "OrvaneTorlu.McpServer.exe")
                                                  .string()),
                                 "/data/we\\\"ird\\\\name/torlu.db"));
}

// The address is only handed out when it is one the service could be reached at safely: an
// assistant client sends the user's personal token to it.
TEST_F(ConfigSnippetTest, RemoteAddressComesFromAValidServiceAddressOnly) {
    const std::string fallback = "https://cloud.orvane-torlu.com/mcp";
    struct Case {
        std::optional<std::string> variable;
        std::string address;
    };
    // Surrounding whitespace is trimmed, trailing slashes collapse before "mcp", and the host is
    // lowercased. Plain http is kept only for localhost and [::1]. A LAN address over http,
    // another scheme, user info, a query marker or unparsable text all give the fallback.
    const std::vector<Case> cases = {
        {std::nullopt, fallback},
        {"", fallback},
        {" \t ", fallback},
        {"https://api.example.com///", "https://api.example.com/mcp"},
        {"  https://api.example.com/base/ ", "https://api.example.com/base/mcp"},
        {"http://localhost:8080/", "http://localhost:8080/mcp"},
        {"http://LOCALHOST:8080", "http://localhost:8080/mcp"},
        {"http://[::1]:9", "http://[::1]:9/mcp"},
        {"http://192.168.1.20:8080", fallback},
        {"http://cloud.example.com", fallback},
        {"ftp://cloud.example.com", fallback},
        {"https://user@cloud.example.com", fallback},
        {"https://cloud.example.com/?", fallback},
        {"not an address", fallback},
    };
    for (const auto& c : cases) {
        if (c.variable) {
            t.env.set("ORVANE_CLOUD_SYNC_URL", *c.variable);
        } else {
            t.env.unset("ORVANE_CLOUD_SYNC_URL");
        }
        EXPECT_EQ(remote_mcp_address(t.env), c.address) << c.variable.value_or("(unset)");
        // The remote snippet always embeds the same address that remote_mcp_address returns.
        EXPECT_EQ(snippet("claude", "remote"), remote_servers_text(c.address));
    }
}

}  // namespace
}  // namespace torlu::cloud
