#pragma once

#include "platform/keyring.h"

namespace torlu::platform {

// A keyring in memory that can be told to be absent (no session bus) or to refuse storing.
class MemoryKeyring final : public Keyring {
  public:
    std::expected<std::optional<std::string>, std::string> lookup() override {
        if (!answering) {
            return std::unexpected("no Secret Service on the bus");
        }
        return secret;
    }
    std::expected<void, std::string> store(std::string_view value) override {
        if (!answering || refusing_store) {
            return std::unexpected("the collection is locked");
        }
        secret = std::string(value);
        return {};
    }

    bool answering = true;
    bool refusing_store = false;
    std::optional<std::string> secret;
};

}  // namespace torlu::platform
