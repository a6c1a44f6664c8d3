#pragma once

#include <filesystem>
#include <optional>

#include "platform/environment.h"
#include "platform/keyring.h"
#include "platform/posix/aes_gcm.h"
#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// Seals with AES-256-GCM under one random 32-byte key per user. The key lives in the login
// keyring; where no keyring answers (no desktop session), it lives in `key_file`, in a folder of
// its own that only the user can enter. The key is made once: under a lock, so that two
// processes never make two.
class KeyringSealer final : public Sealer {
  public:
    KeyringSealer(Keyring& keyring, std::optional<std::filesystem::path> key_file,
                  RandomSource& random)
        : keyring_(keyring), key_file_(std::move(key_file)), random_(random) {}

    std::expected<std::string, std::string> seal(std::string_view plain) override;
    std::expected<std::string, std::string> unseal(std::string_view sealed) override;

  private:
    std::expected<SealingKey, std::string> sealing_key();
    std::expected<SealingKey, std::string> key_from_file();
    std::expected<SealingKey, std::string> create_key();

    Keyring& keyring_;
    std::optional<std::filesystem::path> key_file_;
    RandomSource& random_;
};

// Where the fallback key lies: $XDG_DATA_HOME/OrvaneTorluKey/sealing.key (by default under
// ~/.local/share), away from the credential folder, which may be shared. None without a home.
std::optional<std::filesystem::path> fallback_key_file(const Environment& env);

}  // namespace torlu::platform
