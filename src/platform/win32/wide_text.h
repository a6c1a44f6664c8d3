#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// UTF-8 to the UTF-16 of the Windows calls; ill-formed bytes become U+FFFD.
std::wstring widen(std::string_view text);

// UTF-16 from the Windows calls to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view wide);

// Like `narrow`, but nothing when the UTF-16 holds an unpaired surrogate.
std::optional<std::string> narrow_strict(std::wstring_view wide);

// A path as the Windows calls take it.
inline std::wstring wide_path(const std::filesystem::path& path) {
    return path.wstring();
}

}  // namespace torlu::platform
