#pragma once

#include <atomic>

#include "platform/clipboard.h"

namespace torlu::shell {

// Writes plain text to the system clipboard. Usable from any thread: the work runs on the UI
// thread, and fails at once from another thread once `quitting` is set.
class QtClipboard final : public platform::Clipboard {
  public:
    explicit QtClipboard(const std::atomic<bool>& quitting) : quitting_(quitting) {}
    std::expected<void, std::string> write_text(std::string_view text) override;

  private:
    const std::atomic<bool>& quitting_;
};

}  // namespace torlu::shell
