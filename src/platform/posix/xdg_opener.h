#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/opener.h"
#include "platform/posix/child_reaper.h"

namespace torlu::platform {

// Hands a file, folder or web address to the desktop's default application through `xdg-open`.
// The target travels as one argument of its own: no shell ever sees it. Only http:// and https://
// addresses go as addresses; any other target goes as an absolute path.
class XdgOpener final : public Opener {
  public:
    // How long `open` waits for the program before it counts the target as handed over.
    static constexpr std::chrono::milliseconds kHandoverWait{3000};
    static constexpr std::string_view kProgram = "xdg-open";

    // The error of a program that ended with a status other than 0.
    static std::string exit_status_text(std::string_view program, int status);

    // `program` is looked up on PATH unless it holds a "/".
    explicit XdgOpener(std::string program = std::string(kProgram),
                       std::chrono::milliseconds handover_wait = kHandoverWait)
        : program_(std::move(program)), handover_wait_(handover_wait) {}

    // Waits until the program has handed the target over; only exit status 0 counts as opened.
    // Some handlers keep the program running until their window closes: a program still running
    // after the hand-over wait has started the handler, counts as opened and is left to run.
    // Calls may come from several threads at once.
    std::expected<void, std::string> open(std::string_view target) override;

  private:
    std::string program_;
    std::chrono::milliseconds handover_wait_;
    // Every program started is waited for here, however many run at once and however long.
    ChildReaper reaper_;
};

}  // namespace torlu::platform
