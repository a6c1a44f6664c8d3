#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/opener.h"

namespace torlu::platform {

// Records every target; `fail_with` makes each later call fail with that text. Calls may come
// from several threads at once (a restore opens a few locations at a time); read `opened` once
// they have returned.
class RecordingOpener final : public Opener {
  public:
    std::expected<void, std::string> open(std::string_view target) override {
        std::lock_guard hold(mutex_);
        opened.emplace_back(target);
        if (fail_with) {
            return std::unexpected(*fail_with);
        }
        return {};
    }
    std::vector<std::string> opened;
    std::optional<std::string> fail_with;

  private:
    std::mutex mutex_;
};

}  // namespace torlu::platform
