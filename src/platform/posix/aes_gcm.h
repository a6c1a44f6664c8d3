#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "platform/random_source.h"

namespace torlu::platform {

using SealingKey = std::array<unsigned char, 32>;

// AES-256-GCM in one self-describing form: a version byte, the 12-byte nonce, the cipher text and
// the 16-byte tag. The version byte is authenticated too, so no part can be changed unnoticed.
std::expected<std::string, std::string> aes_gcm_seal(const SealingKey& key, std::string_view plain,
                                                     RandomSource& random);
// Fails for a wrong version, cut bytes, any changed byte or another key.
std::expected<std::string, std::string> aes_gcm_unseal(const SealingKey& key,
                                                       std::string_view sealed);

}  // namespace torlu::platform
