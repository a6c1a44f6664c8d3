#pragma once

#include <chrono>
#include <string>

#include "platform/opener.h"

namespace torlu::platform {

// Hands a file, folder or web address to the desktop's default application through `xdg-open`.
// The target travels as one argument of its own: no shell ever sees it. Only http:// and https://
// addresses go as addresses; any other target goes as an absolute path.
class XdgOpener final : public Opener {
  public:
    // How long `open` waits for the program before it counts the target as handed over.
    static constexpr std::chrono::milliseconds kHandoverWait{3000};

    // `program` is looked up on PATH unless it holds a "/".
    explicit XdgOpener(std::string program = "xdg-open",
                       std::chrono::milliseconds handover_wait = kHandoverWait)
        : program_(std::move(program)), handover_wait_(handover_wait) {}

    // Waits until the program has handed the target over; only exit status 0 counts as opened.
    // Some handlers keep the program running until their window closes: a program still running
    // after the hand-over wait has started the handler, counts as opened and is left to run.
    std::expected<void, std::string> open(std::string_view target) override;

  private:
    std::string program_;
    std::chrono::milliseconds handover_wait_;
};

}  // namespace torlu::platform
