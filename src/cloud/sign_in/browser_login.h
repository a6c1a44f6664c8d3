#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "context/context.h"

namespace torlu::cloud {

// The code challenge of a proof-key verifier: base64url (unpadded) of the SHA-256 of its text.
std::string code_challenge_for(std::string_view verifier);

// Starts a browser sign-in with "github" or "google": seals a new pending sign-in (a fresh state
// and verifier, valid for ten minutes) in place of any earlier one, under the credential lock,
// then opens the service's sign-in page with the state and the verifier's challenge in the
// default browser. Answers the origin of that page. No request goes to the service from here:
// the browser makes them.
std::expected<std::string, std::string> begin_browser_login(const Context& context,
                                                            std::string_view provider);

}  // namespace torlu::cloud
