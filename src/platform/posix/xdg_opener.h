#pragma once

#include <atomic>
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

    // What `open` answers once told to give up, in place of starting the program.
    static constexpr std::string_view kNotStartedText = "not opened: the program is quitting";

    // `program` is looked up on PATH unless it holds a "/". Once `give_up` reads true (the program
    // quits), no program is started and a wait under way ends within a tenth of a second.
    explicit XdgOpener(std::string program = std::string(kProgram),
                       std::chrono::milliseconds handover_wait = kHandoverWait,
                       const std::atomic<bool>* give_up = nullptr)
        : program_(std::move(program)), handover_wait_(handover_wait), give_up_(give_up) {}

    // Waits until the program has handed the target over; only exit status 0 counts as opened.
    // Some handlers keep the program running until their window closes: a program still running
    // after the hand-over wait has started the handler, counts as opened and is left to run; so
    // does one still running when the wait is given up, which is never stopped.
    // Calls may come from several threads at once.
    std::expected<void, std::string> open(std::string_view target) override;

  private:
    bool told_to_give_up() const { return give_up_ != nullptr && give_up_->load(); }
    // The reaper's answer, or nothing (still running) once told to give up before it came.
    ChildReaper::Outcome wait_unless_given_up(std::future<ChildReaper::Outcome>& ended) const;

    std::string program_;
    std::chrono::milliseconds handover_wait_;
    const std::atomic<bool>* give_up_;
    // Every program started is waited for here, however many run at once and however long.
    ChildReaper reaper_;
};

}  // namespace torlu::platform
