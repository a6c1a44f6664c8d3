/*
 * Seals with one fixed key and unseals by trying each held key in order, where the first key that
 * opens the bytes wins.
 */
#include "platform/posix/held_keys_sealer.h"

namespace torlu::platform {

std::expected<std::string, SealError> unseal_with(const UnsealKeys& keys, std::string_view sealed) {
    for (const SealingKey& key : keys.keys) {
        // A key that fails to open is no error, and the next one is tried. An empty key list goes
        // straight to the failure reasons.
        if (auto plain = aes_gcm_unseal(key, sealed)) {
            return std::move(*plain);
        }
    }
    if (keys.out_of_reach) {
        return std::unexpected(*keys.out_of_reach);
    }
    if (keys.key_lost) {
        return std::unexpected(
            SealError("the bytes open with no key of this user; a keyring lost one",
                      SealFailure::KeyRemoved));
    }
    return std::unexpected(
        SealError("the bytes open with no key of this user", SealFailure::NoKeyOpens));
}

std::expected<std::string, SealError> HeldKeysSealer::seal(std::string_view plain) {
    auto sealed = aes_gcm_seal(sealing_, plain, random_);
    if (!sealed) {
        // A sealing failure carries only its text, wrapped into a SealError.
        return std::unexpected(SealError(sealed.error()));
    }
    return std::move(*sealed);
}

std::expected<std::string, SealError> HeldKeysSealer::unseal(std::string_view sealed) {
    return unseal_with(unsealing_, sealed);
}

}  // namespace torlu::platform
