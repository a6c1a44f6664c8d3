#pragma once

#include <string_view>

namespace torlu::cloud {

// The form of refresh tokens, sign-in codes and states: exactly 43 characters of the base64url
// alphabet, the unpadded text of 32 random bytes.
bool is_opaque_token(std::string_view text);

}  // namespace torlu::cloud
