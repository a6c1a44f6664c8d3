#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::platform {

// Writes plain text to the system clipboard.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual std::expected<void, std::string> write_text(std::string_view text) = 0;
};

}  // namespace torlu::platform
