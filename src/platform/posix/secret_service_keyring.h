#pragma once

#include "platform/keyring.h"

namespace torlu::platform {

// The Secret Service of the desktop session (GNOME Keyring, KWallet...) through libsecret. The
// secret is found by fixed attributes, never by label. Without a session bus or a service on it,
// every call answers an error, which tells the caller to fall back.
class SecretServiceKeyring final : public Keyring {
  public:
    std::expected<std::optional<std::string>, std::string> lookup() override;
    std::expected<void, std::string> store(std::string_view secret) override;
};

}  // namespace torlu::platform
