/*
 * An in-memory Environment for tests. `set` and `unset` edit a name-to-value map, and `get`
 * answers the stored value or nothing.
 */
#pragma once

#include <map>
#include <string>

#include "platform/environment.h"

namespace torlu::platform {

class FakeEnvironment final : public Environment {
  public:
    // No UTF-8 check here: an empty or non-UTF-8 value that a test sets comes back as it stands.
    std::optional<std::string> get(std::string_view name) const override {
        auto found = values_.find(std::string(name));
        if (found == values_.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    // Setting a name that is already present replaces its value.
    void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
    void unset(const std::string& name) { values_.erase(name); }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace torlu::platform
