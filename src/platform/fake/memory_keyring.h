#pragma once

#include "platform/keyring.h"

namespace torlu::platform {

// A keyring in memory that can be told to fail as a real one does: absent (no session bus),
// locked, or silent; and to refuse storing while it still answers lookups.
class MemoryKeyring final : public Keyring {
  public:
    std::expected<std::optional<std::string>, KeyringError> lookup() override {
        if (failure == KeyringFailure::Locked && locked_shows_none) {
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
        if (refusing_store) {
            return std::unexpected(
                KeyringError{KeyringFailure::Locked, "the collection is locked"});
        }
        secret = std::string(value);
        return {};
    }

    std::optional<KeyringFailure> failure;
    // libsecret's answer for an item it could not unlock: none, rather than "locked".
    bool locked_shows_none = false;
    bool refusing_store = false;
    std::optional<std::string> secret;
};

}  // namespace torlu::platform
