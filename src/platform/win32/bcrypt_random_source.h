#pragma once

#include "platform/random_source.h"

namespace torlu::platform {

// BCryptGenRandom with the system's preferred generator.
class BcryptRandomSource final : public RandomSource {
  public:
    std::expected<void, std::string> fill(std::span<unsigned char> out) override;
};

}  // namespace torlu::platform
