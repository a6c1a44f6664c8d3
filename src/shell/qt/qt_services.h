#pragma once

#include "platform/clipboard.h"

namespace torlu::shell {

// Writes plain text to the system clipboard. Usable from any thread: the work runs on the UI
// thread.
class QtClipboard final : public platform::Clipboard {
  public:
    std::expected<void, std::string> write_text(std::string_view text) override;
};

}  // namespace torlu::shell
