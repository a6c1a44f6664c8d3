#pragma once

#include <expected>
#include <string>

#include "context/context.h"

namespace torlu::cloud {

// Trades the saved refresh token for a new access and refresh token and seals the session again,
// all under the credential lock, so that no refresh token is ever used twice. Without `force`
// it does nothing unless the session is due (its access token expires within 30 seconds).
// Any failure leaves the session file as it was.
std::expected<void, std::string> refresh_session(const Context& context, bool force);

}  // namespace torlu::cloud
