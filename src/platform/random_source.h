#pragma once

#include <expected>
#include <span>
#include <string>

namespace torlu::platform {

// The system's cryptographic random source.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Fills `out` completely, or answers the system's error text.
    virtual std::expected<void, std::string> fill(std::span<unsigned char> out) = 0;
};

}  // namespace torlu::platform
