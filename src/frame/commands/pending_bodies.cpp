// Bodies whose modules are not part of the program yet: each answers one clear text.
#include "frame/commands/command_bodies.h"

namespace torlu::bodies {
namespace {

// One clear answer for a command whose module is not part of the program yet.
std::unexpected<std::string> not_built(const char* command) {
    return std::unexpected("TORLU: " + std::string(command) + " is not built yet");
}

}  // namespace

Outcome<OrderedJson> ask_torlu(Context&, const std::string&) {
    return not_built("ask_torlu");
}

Outcome<OrderedJson> get_mcp_status(Context&) {
    return not_built("get_mcp_status");
}

Outcome<std::string> get_mcp_config_snippet(Context&, const std::string&, const std::string&) {
    return not_built("get_mcp_config_snippet");
}

Outcome<std::string> issue_personal_mcp_token(Context&, const std::optional<std::string>&) {
    return not_built("issue_personal_mcp_token");
}

Outcome<UserSettings> logout_account(Context&) {
    return not_built("logout_account");
}

Outcome<std::string> start_browser_login(Context&, const std::string&) {
    return not_built("start_browser_login");
}

Outcome<UserSettings> complete_pairing_code(Context&, const std::string&) {
    return not_built("complete_pairing_code");
}

Outcome<UserSettings> complete_auth_callback(Context&, const std::string&) {
    return not_built("complete_auth_callback");
}

Outcome<void> apply_sync_mode(Context&, const UserSettings&) {
    return not_built("apply_sync_mode");
}

}  // namespace torlu::bodies
