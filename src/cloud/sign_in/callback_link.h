#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::cloud {

// What the service's sign-in page hands back through the deep link: the one-time code and the
// state of the browser sign-in it answers.
struct CallbackProof {
    std::string code;
    std::string state;

    bool operator==(const CallbackProof&) const = default;
};

// Reads orvane-torlu://auth/callback?code=...&state=... as any local program may hand it over:
// the form of the link first ("Invalid TORLU desktop callback" for another scheme, host, path, a
// port, a user, a fragment, or a code or state given twice), then the code and the state
// ("This callback needs a new TORLU desktop sign-in" unless both are 43 base64url characters).
// Nothing is read from disk.
std::expected<CallbackProof, std::string> read_callback_link(std::string_view link);

}  // namespace torlu::cloud
