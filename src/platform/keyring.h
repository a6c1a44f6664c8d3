#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

enum class KeyringFailure {
    // No keyring on this machine or session (no session bus, no Secret Service on it).
    NoService,
    // A keyring answers, but what it holds is locked away, or it has no collection to hold it.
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
    // The stored secret, or none when the keyring shows none. A locked keyring may show none
    // too: only `confirm_unlocked` tells that apart from a keyring that lost the secret.
    virtual std::expected<std::optional<std::string>, KeyringError> lookup() = 0;
    // Stores the secret, replacing an earlier one.
    virtual std::expected<void, KeyringError> store(std::string_view secret) = 0;
    // Succeeds when the collection that secrets are stored in answers and is unlocked, so that
    // what a lookup shows is all there is; Locked when that collection is locked or missing.
    virtual std::expected<void, KeyringError> confirm_unlocked() = 0;
};

}  // namespace torlu::platform
