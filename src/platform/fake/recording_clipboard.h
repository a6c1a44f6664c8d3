#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace torlu::platform {

class RecordingClipboard final : public Clipboard {
  public:
    std::expected<void, std::string> write_text(std::string_view text) override {
        if (fail_with) {
            return std::unexpected(*fail_with);
        }
        writes.emplace_back(text);
        return {};
    }
    std::vector<std::string> writes;
    std::optional<std::string> fail_with;
};

}  // namespace torlu::platform
