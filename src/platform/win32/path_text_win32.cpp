#include "platform/path_text.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {

std::string path_to_utf8(const std::filesystem::path& path) {
    return narrow(path.native());
}

// Not std::filesystem::path(std::string): that reads the bytes in the ANSI code page.
std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(widen(text));
}

}  // namespace torlu::platform
