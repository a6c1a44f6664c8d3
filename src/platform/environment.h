#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// Read access to the process environment. A value that is not valid UTF-8 reads as unset, so
// every caller can treat what it gets as text.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

}  // namespace torlu::platform
