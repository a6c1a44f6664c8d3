#pragma once

#include "platform/keyring.h"

namespace torlu::platform {

// A keyring in memory that can be told to fail as a real one does: absent (no session bus),
// locked, or silent; to refuse storing while it still answers lookups; and to answer without the
// secret (`secret` reset) or with another one (`secret` replaced), as a keyring whose item was
// deleted, or that was made anew or restored from an older copy, does.
class MemoryKeyring final : public Keyring {
  public:
    std::expected<std::optional<std::string>, KeyringError> lookup() override {
        if ((failure == KeyringFailure::Locked && locked_shows_none) || no_collection) {
            return std::optional<std::string>();
        }
        if (failure) {
            return std::unexpected(KeyringError{*failure, "memory keyring failing"});
        }
        return secret;
    }
    std::expected<void, KeyringError> store(std::string_view value) override {
        if (failure) {
            return std::unexpected(KeyringError{*failure, "memory keyring failing"});
        }
        if (refusing_store || no_collection) {
            return std::unexpected(
                KeyringError{KeyringFailure::Locked, "the collection is locked"});
        }
        secret = std::string(value);
        return {};
    }
    std::expected<void, KeyringError> confirm_unlocked() override {
        if (failure) {
            return std::unexpected(KeyringError{*failure, "memory keyring failing"});
        }
        if (no_collection) {
            return std::unexpected(KeyringError{KeyringFailure::Locked, "no default collection"});
        }
        return {};
    }

    std::optional<KeyringFailure> failure;
    // libsecret's answer for an item it could not unlock: none, rather than "locked".
    bool locked_shows_none = false;
    bool refusing_store = false;
    // A service without the collection that secrets go to: lookups show none, stores fail.
    bool no_collection = false;
    std::optional<std::string> secret;
};

}  // namespace torlu::platform
