#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/opener.h"

namespace torlu::platform {

// Records every target; `fail_with` makes each later call fail with that text.
class RecordingOpener final : public Opener {
  public:
    std::expected<void, std::string> open(std::string_view target) override {
        opened.emplace_back(target);
        if (fail_with) {
            return std::unexpected(*fail_with);
        }
        return {};
    }
    std::vector<std::string> opened;
    std::optional<std::string> fail_with;
};

}  // namespace torlu::platform
