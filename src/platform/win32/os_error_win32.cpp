/*
 * Turns Windows error codes and std::error_code values into a message followed by " (os error N)".
 * The message comes from FormatMessageW, from winhttp.dll's table for WinHTTP codes, or from
 * strerror for generic errors.
 */
#include <windows.h>

#include <cstring>

#include "platform/os_error.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

// The system's message for a Windows error code, without the line break it ends with.
std::string system_message(DWORD code, HMODULE module) {
    wchar_t* buffer = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
        (module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores the address of a LocalAlloc'd buffer in
    // buffer, hence the cast of its address; LocalFree releases it.
    const DWORD length =
        FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "Unknown error";
    }
    std::wstring_view text(buffer, length);
    // Trailing CR and LF characters are trimmed, so a message ending in "\r\n" loses both before
    // the code is appended.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) {
        text.remove_suffix(1);
    }
    std::string message = narrow(text);
    LocalFree(buffer);
    return message;
}

}  // namespace

std::string os_error_text(int code) {
    // The WinHTTP codes have their texts in the WinHTTP library, not in the system's table.
    const bool winhttp_code = code >= 12000 && code < 12200;
    // GetModuleHandleW gives null when winhttp.dll is not loaded, and the system table is then
    // searched instead.
    const HMODULE module = winhttp_code ? GetModuleHandleW(L"winhttp.dll") : nullptr;
    return system_message(static_cast<DWORD>(code), module) + " (os error " + std::to_string(code) +
           ")";
}

std::string os_error_text(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        return os_error_text(error.value());
    }
    if (error.category() == std::generic_category()) {
        return std::string(std::strerror(error.value())) + " (os error " +
               std::to_string(error.value()) + ")";
    }
    return error.message();
}

std::string last_os_error_text() {
    return os_error_text(static_cast<int>(GetLastError()));
}

}  // namespace torlu::platform
