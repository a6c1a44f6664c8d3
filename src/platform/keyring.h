#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// One secret text of this application in the user's login keyring.
class Keyring {
  public:
    virtual ~Keyring() = default;
    // The stored secret, or none when the keyring holds none; an error when no keyring answers.
    virtual std::expected<std::optional<std::string>, std::string> lookup() = 0;
    // Stores the secret, replacing an earlier one.
    virtual std::expected<void, std::string> store(std::string_view secret) = 0;
};

}  // namespace torlu::platform
