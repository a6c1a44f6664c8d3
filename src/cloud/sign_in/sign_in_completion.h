#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/user_settings.h"

namespace torlu::cloud {

// Finishes a browser sign-in from the deep link the service's page returns with
// (orvane-torlu://auth/callback?code=...&state=...): checks the link's form, that it answers the
// pending sign-in on disk and that this has not lapsed, then exchanges the code with the pending
// verifier. Takes no lock itself; answers the settings as the exchange left them.
std::expected<UserSettings, std::string> accept_auth_callback(Context& context,
                                                              std::string_view link);

// Finishes a sign-in with the six-character code the service's page shows, typed by the user:
// blanks around it and lower case are forgiven. A malformed code is refused before anything is
// read or sent.
std::expected<UserSettings, std::string> submit_pairing_code(Context& context,
                                                             std::string_view typed);

}  // namespace torlu::cloud
