#pragma once

#include "platform/clipboard.h"
#include "platform/opener.h"

namespace torlu::shell {

// Opens web addresses in the default browser and everything else as a local file or folder with
// its default application. Usable from any thread: the work runs on the UI thread.
class QtOpener final : public platform::Opener {
  public:
    std::expected<void, std::string> open(std::string_view target) override;
};

// Writes plain text to the system clipboard. Usable from any thread: the work runs on the UI
// thread.
class QtClipboard final : public platform::Clipboard {
  public:
    std::expected<void, std::string> write_text(std::string_view text) override;
};

}  // namespace torlu::shell
