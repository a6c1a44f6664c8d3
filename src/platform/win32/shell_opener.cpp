#include "platform/win32/shell_opener.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/os_error.h"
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

std::expected<void, std::string> ShellOpener::open(std::string_view target) {
    if (target.empty()) {
        return std::unexpected("Nothing to open");
    }
    if (target.find('\0') != std::string_view::npos) {
        return std::unexpected("Path or URL holds a NUL character");
    }
    const std::wstring wide = as_target(target);
    // Values above 32 mean success; below, the value is an error code of the old kind, and the
    // thread's last error says more.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) {
        return {};
    }
    const DWORD code = GetLastError();
    return std::unexpected("ShellExecuteW: " +
                           os_error_text(static_cast<int>(code != 0 ? code : result)));
}

}  // namespace torlu::platform
