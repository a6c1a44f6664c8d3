/*
 * Paths go to UTF-8 via to_utf8_lossy over their native bytes; UTF-8 text becomes a path byte for
 * byte.
 */
#include "platform/path_text.h"
#include "platform/utf8_lossy.h"

namespace torlu::platform {

std::string path_to_utf8(const std::filesystem::path& path) {
    return to_utf8_lossy(path.native());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace torlu::platform
