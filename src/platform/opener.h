#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::platform {

// Opens a file, folder or web address with the user's default application.
class Opener {
  public:
    virtual ~Opener() = default;
    virtual std::expected<void, std::string> open(std::string_view target) = 0;
};

}  // namespace torlu::platform
