#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

enum class KeyringFailure {
    // No keyring on this machine or session (no session bus, no Secret Service on it).
    NoService,
    // A keyring answers, but what it holds is locked away.
    Locked,
    // A keyring is there but did not answer in time, or broke off.
    NotAnswering,
};

struct KeyringError {
    KeyringFailure failure;
    std::string text;  // the keyring's own description, for logs
};

// One secret text of this application in the user's login keyring. Every call returns within a
// few seconds, whatever the keyring does.
class Keyring {
  public:
    virtual ~Keyring() = default;
    // The stored secret, or none when the keyring holds none.
    virtual std::expected<std::optional<std::string>, KeyringError> lookup() = 0;
    // Stores the secret, replacing an earlier one.
    virtual std::expected<void, KeyringError> store(std::string_view secret) = 0;
};

}  // namespace torlu::platform
