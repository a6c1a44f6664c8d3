#pragma once

#include "platform/opener.h"

namespace torlu::platform {

// Hands a file, folder or web address to the user's default application through ShellExecuteW.
// Only http:// and https:// addresses go as addresses; any other target goes as an absolute path,
// so a text that names another scheme or a program's option is never read as one.
class ShellOpener final : public Opener {
  public:
    std::expected<void, std::string> open(std::string_view target) override;
};

}  // namespace torlu::platform
