#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace torlu::platform {

// Records every text written; `fail_with` makes each later write fail with that text. Writes
// may come from several threads at once (restores run side by side); read `writes` once they
// have returned.
class RecordingClipboard final : public Clipboard {
  public:
    std::expected<void, std::string> write_text(std::string_view text) override {
        std::lock_guard hold(mutex_);
        if (fail_with) {
            return std::unexpected(*fail_with);
        }
        writes.emplace_back(text);
        return {};
    }
    std::vector<std::string> writes;
    std::optional<std::string> fail_with;

  private:
    std::mutex mutex_;
};

}  // namespace torlu::platform
