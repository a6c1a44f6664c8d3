#pragma once

#include <string>

#include "platform/opener.h"

namespace torlu::platform {

// Hands a file, folder or web address to the desktop's default application through `xdg-open`.
// The target travels as one argument of its own: no shell ever sees it. Only http:// and https://
// addresses go as addresses; any other target goes as an absolute path.
class XdgOpener final : public Opener {
  public:
    // `program` is looked up on PATH unless it holds a "/".
    explicit XdgOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

    // Waits until the program has handed the target over; only exit status 0 counts as opened.
    std::expected<void, std::string> open(std::string_view target) override;

  private:
    std::string program_;
};

}  // namespace torlu::platform
