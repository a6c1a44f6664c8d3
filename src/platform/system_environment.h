/*
 * An Environment whose get answers a variable by name, or nothing.
 */
#pragma once

#include "platform/environment.h"

namespace torlu::platform {

class SystemEnvironment final : public Environment {
  public:
    std::optional<std::string> get(std::string_view name) const override;
};

}  // namespace torlu::platform
