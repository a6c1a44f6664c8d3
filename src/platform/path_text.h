#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torlu::platform {

// A path as UTF-8 text. POSIX paths are bytes: a byte that starts no valid UTF-8 sequence becomes
// U+FFFD. Windows paths are UTF-16: an unpaired surrogate becomes U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

// The path that UTF-8 text names (on POSIX, the bytes as they are).
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace torlu::platform
