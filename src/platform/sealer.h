#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::platform {

// Seals bytes for the current user of this machine, so that only that user can unseal them.
// Error texts describe what failed in the system's own terms; callers choose what to show.
class Sealer {
  public:
    virtual ~Sealer() = default;
    virtual std::expected<std::string, std::string> seal(std::string_view plain) = 0;
    // Fails for damaged, cut or foreign bytes and for bytes sealed under another key.
    virtual std::expected<std::string, std::string> unseal(std::string_view sealed) = 0;
};

}  // namespace torlu::platform
