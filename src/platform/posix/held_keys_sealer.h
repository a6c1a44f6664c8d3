#pragma once

#include <optional>
#include <vector>

#include "platform/posix/aes_gcm.h"
#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// The keys that unsealing tries, as the key stores showed them at one moment.
struct UnsealKeys {
    std::vector<SealingKey> keys;
    // Why the keyring's key is missing from `keys`, where the keyring could not be read.
    std::optional<SealError> out_of_reach;
    // A keyring lost a key of this user, so bytes that no key opens were most likely sealed
    // under that one.
    bool key_lost = false;
};

// Tries every key; bytes that none opens fail with the reason the keys give: a keyring out of
// reach first (the key may be there), then a lost key, else no key that opens them.
std::expected<std::string, SealError> unseal_with(const UnsealKeys& keys, std::string_view sealed);

// Seals and unseals with keys read once, whatever the key stores do meanwhile.
class HeldKeysSealer final : public Sealer {
  public:
    HeldKeysSealer(const SealingKey& sealing, UnsealKeys unsealing, RandomSource& random)
        : sealing_(sealing), unsealing_(std::move(unsealing)), random_(random) {}

    std::expected<std::string, SealError> seal(std::string_view plain) override;
    std::expected<std::string, SealError> unseal(std::string_view sealed) override;

  private:
    SealingKey sealing_;
    UnsealKeys unsealing_;
    RandomSource& random_;
};

}  // namespace torlu::platform
