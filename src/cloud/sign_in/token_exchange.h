#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/cloud_session.h"
#include "records/user_settings.h"

namespace torlu::cloud {

// What a sign-in proves to the service: {"code", "code_verifier"} after a browser sign-in,
// {"pairing_code"} for a typed code. The exchange adds the device's keys; the body goes out with
// its keys in byte order, which the map keeps.
using SignInProof = std::map<std::string, std::string, std::less<>>;

// The client version the token exchange reports.
inline constexpr std::string_view kClientVersion = "2.1.3";

// The one way in: sends the proof to the service's token endpoint, checks the session it
// answers, gives it the tenant's local backup key, stores it sealed and names the account in the
// settings row (the row and the file commit together), then drops any pending browser sign-in.
// Everything runs under the credential lock. `pending_sealed` is the pending sign-in file as the
// caller read it before: when that file changed since, a newer sign-in replaced this one and
// nothing is sent. Answers the settings as they now stand.
std::expected<UserSettings, std::string> exchange_session_token(
    Context& context, SignInProof proof, const std::optional<std::string>& pending_sealed);

// True unless the text is canonical padded base64 of exactly 32 bytes.
bool is_malformed_sync_key(std::string_view text);

// The previous session, when it belongs to `tenant_id` and carries a backup key.
std::optional<Session> reuse_previous_session(const std::optional<Session>& previous,
                                              std::string_view tenant_id);

}  // namespace torlu::cloud
