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

// The variable's text when it is set and not empty. An empty folder variable names no folder:
// joined with a name it would make a relative path under whatever folder the program started in.
inline std::optional<std::string> non_empty_variable(const Environment& env,
                                                     std::string_view name) {
    auto value = env.get(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace torlu::platform
