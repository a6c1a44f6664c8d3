#pragma once

#include "platform/random_source.h"

namespace torlu::platform {

// getrandom(2) from the kernel's pool, blocking only until the pool is first seeded at boot.
class GetrandomSource final : public RandomSource {
  public:
    std::expected<void, std::string> fill(std::span<unsigned char> out) override;
};

}  // namespace torlu::platform
