#pragma once

#include "platform/sealer.h"

namespace torlu::platform {

// The data-protection API in the current user's scope: no entropy, no description, no prompt.
// The seal error is the system's description of the failure ("message (os error N)").
class DpapiSealer final : public Sealer {
  public:
    std::expected<std::string, SealError> seal(std::string_view plain) override;
    std::expected<std::string, SealError> unseal(std::string_view sealed) override;
};

}  // namespace torlu::platform
