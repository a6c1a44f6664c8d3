#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace torlu::platform {

struct SealError {
    SealError(std::string description, bool out_of_reach = false)
        : text(std::move(description)), key_out_of_reach(out_of_reach) {}
    SealError(const char* description) : text(description) {}

    std::string text;
    // The user's key could not be reached just now (a locked or silent keyring): the bytes were
    // not looked at, and `text` is a sentence for the user that says what to do.
    bool key_out_of_reach = false;
};

// Seals bytes for the current user of this machine, so that only that user can unseal them.
// Error texts describe what failed in the system's own terms; callers choose what to show.
class Sealer {
  public:
    virtual ~Sealer() = default;
    virtual std::expected<std::string, SealError> seal(std::string_view plain) = 0;
    // Fails for damaged, cut or foreign bytes and for bytes sealed under another key.
    virtual std::expected<std::string, SealError> unseal(std::string_view sealed) = 0;
};

}  // namespace torlu::platform
