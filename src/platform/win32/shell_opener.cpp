/*
 * Implements ShellOpener::open. It refuses empty text and text holding a NUL, turns the target
 * into a URL or an absolute wide path, and runs the stored execute function inside a COM
 * apartment. A failure code is turned into text.
 */
#include "platform/win32/shell_opener.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/os_error.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

std::wstring as_target(std::string_view target) {
    if (target.starts_with("http://") || target.starts_with("https://")) {
        return widen(target);
    }
    std::error_code error;
    const std::filesystem::path path(widen(target));
    auto absolute = std::filesystem::absolute(path, error);
    return error ? L".\\" + path.wstring() : absolute.wstring();
}

}  // namespace

ShellOpener::ShellOpener()
    : execute_([](const wchar_t* target) {
          return ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
      }) {}

std::expected<void, std::string> ShellOpener::open(std::string_view target) {
    if (target.empty()) {
        return std::unexpected("Nothing to open");
    }
    // A NUL would end the wide string early and open a different target.
    if (target.find('\0') != std::string_view::npos) {
        return std::unexpected("Path or URL holds a NUL character");
    }
    const std::wstring wide = as_target(target);
    const ComApartment apartment;
    // Values above 32 mean success; below, the value is an error code of the old kind, and the
    // thread's last error says more.
    SetLastError(0);
    const auto result = reinterpret_cast<INT_PTR>(execute_(wide.c_str()));
    if (result > 32) {
        return {};
    }
    const DWORD code = GetLastError();
    // The last error was cleared just before the call, so a stale value is never reported; when it
    // is still 0, the returned value itself serves as the code.
    return std::unexpected(error_text(code != 0 ? code : static_cast<DWORD>(result)));
}

std::string ShellOpener::error_text(DWORD code) {
    return "ShellExecuteW: " + os_error_text(static_cast<int>(code));
}

}  // namespace torlu::platform
