#pragma once

#include <expected>
#include <optional>
#include <string>

#include "context/context.h"
#include "records/json_fwd.h"

namespace torlu::cloud {

inline constexpr std::string_view kTokenNotIssued = "Unable to issue personal token";

// "TORLU Desktop (COMPUTERNAME)", "PC" standing in for an unset name.
std::string default_token_label(const platform::Environment& env);

// The service's reply to a token request: its "token" string (even empty), else its "error"
// string as the failure (even empty), else kTokenNotIssued.
std::expected<std::string, std::string> token_from_reply(const OrderedJson& reply);

// Body of `issue_personal_mcp_token`: asks the service for a new personal token of the signed-in
// account under `label` (trimmed; absent or blank gives the default label). The token is handed
// back once and kept nowhere. A failed call answers its own text unchanged.
std::expected<std::string, std::string> issue_personal_mcp_token(
    Context& context, const std::optional<std::string>& label);

}  // namespace torlu::cloud
