#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/environment.h"
#include "platform/keyring.h"
#include "platform/posix/aes_gcm.h"
#include "platform/posix/held_keys_sealer.h"
#include "platform/posix/key_folder.h"
#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// Texts for the user when the key lies in a keyring that cannot be read just now.
inline constexpr std::string_view kKeyringLocked =
    "The system keyring is locked; unlock it and try again";
inline constexpr std::string_view kKeyringSilent =
    "The system keyring is not answering; try again in a moment";
inline constexpr std::string_view kKeyringGone =
    "The system keyring that holds the TORLU key is not running; start it and try again";

// Seals with AES-256-GCM under one random 32-byte key per user, drawn once and kept for ever.
// The key lives in the login keyring; where no keyring is there at all (no desktop session), it
// lives in `key_file`, in a folder of its own that only the user can enter, which also records
// that a keyring holds the key. While the keyring that holds the key cannot be read (locked,
// stuck, restarting), sealing fails with a sentence that says so, and no other key is drawn.
// A keyring that answers, unlocked, without the key has lost it (its item deleted, the keyring
// made anew): a new key is drawn into it. One that answers with another key (an older copy
// restored) holds the key from then on. Either way the loss is recorded, so that what no key
// opens any more is told apart from damaged bytes. Unsealing tries every key the user has, so
// bytes sealed under a key file that an earlier version left beside the keyring's key stay
// readable.
class KeyringSealer final : public Sealer {
  public:
    KeyringSealer(Keyring& keyring, std::optional<std::filesystem::path> key_file,
                  RandomSource& random);

    std::expected<std::string, SealError> seal(std::string_view plain) override;
    std::expected<std::string, SealError> unseal(std::string_view sealed) override;
    std::expected<std::unique_ptr<Sealer>, SealError> hold_keys() override;

  private:
    std::expected<SealingKey, SealError> sealing_key();
    UnsealKeys unseal_keys();
    std::expected<SealingKey, SealError> create_key();
    std::expected<SealingKey, SealError> replace_lost_key();
    std::expected<SealingKey, SealError> key_without_keyring(const KeyringError& error);
    std::expected<SealingKey, SealError> key_without_keyring_locked(const KeyringError& error);
    std::expected<SealingKey, SealError> keyring_key(std::string_view text);
    void settle_locked(const SealingKey& key);
    void move_into_keyring(const SealingKey& key);
    std::expected<SealingKey, SealError> draw_key();
    bool keyring_took_a_key() const;

    Keyring& keyring_;
    std::optional<KeyFolder> folder_;
    RandomSource& random_;
};

// Where the fallback key lies: $XDG_DATA_HOME/OrvaneTorluKey/sealing.key (by default under
// ~/.local/share), away from the credential folder, which may be shared. None without a home.
std::optional<std::filesystem::path> fallback_key_file(const Environment& env);

}  // namespace torlu::platform
