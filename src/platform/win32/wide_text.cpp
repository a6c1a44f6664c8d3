/*
 * Converts between UTF-8 and the UTF-16 of the Windows calls in two passes of the system
 * converters: the first measures the result, the second writes into a string of exactly that size.
 * Empty input returns at once, since the converters treat a zero length as an error.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace torlu::platform {

std::wstring widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

std::optional<std::string> narrow_strict(std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    // WC_ERR_INVALID_CHARS makes the measuring pass fail with 0 on an unpaired surrogate, which is
    // how a value that is not text is told apart; other non-empty input never measures 0.
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                        text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace torlu::platform
