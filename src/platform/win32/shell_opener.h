#pragma once

#include <windows.h>

#include <functional>

#include "platform/opener.h"

namespace torlu::platform {

// Hands a file, folder or web address to the user's default application through ShellExecuteW.
// Only http:// and https:// addresses go as addresses; any other target goes as an absolute path,
// so a text that names another scheme or a program's option is never read as one.
//
// Restores call it from worker threads, a few at once. A handler may be a shell extension, which
// needs COM on the calling thread: each call joins a single-threaded apartment (without OLE1's
// DDE) for its own duration and leaves it afterwards.
class ShellOpener final : public Opener {
  public:
    // What runs the open verb on a wide target: ShellExecuteW, or a stand-in in tests.
    using Execute = std::function<HINSTANCE(const wchar_t* target)>;

    ShellOpener();
    explicit ShellOpener(Execute execute) : execute_(std::move(execute)) {}

    std::expected<void, std::string> open(std::string_view target) override;

    // The error of a ShellExecuteW call that failed with `code`.
    static std::string error_text(DWORD code);

  private:
    Execute execute_;
};

}  // namespace torlu::platform
