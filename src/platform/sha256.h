#pragma once

#include <array>
#include <string_view>

namespace torlu::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// The SHA-256 digest of `bytes`, from the system's cryptographic library.
Sha256Digest sha256(std::string_view bytes);

}  // namespace torlu::platform
