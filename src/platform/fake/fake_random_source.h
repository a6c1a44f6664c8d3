#pragma once

#include "platform/random_source.h"

namespace torlu::platform {

// Predictable bytes (0, 1, 2, ... carried across calls), or a failure when told to fail.
class FakeRandomSource final : public RandomSource {
  public:
    std::expected<void, std::string> fill(std::span<unsigned char> out) override {
        if (failing) {
            return std::unexpected("no entropy (os error 38)");
        }
        for (auto& byte : out) {
            byte = next_++;
        }
        return {};
    }
    bool failing = false;

  private:
    unsigned char next_ = 0;
};

}  // namespace torlu::platform
