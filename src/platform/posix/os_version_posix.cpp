/*
 * Names the running distribution from the first os-release file that yields a name, trying /etc
 * before /usr/lib, and falls back to "Linux" when neither does.
 */
#include <fstream>

#include "platform/os_version.h"

namespace torlu::platform {
namespace {

// os-release files are a few hundred bytes; anything past this is not one.
constexpr std::streamsize kMaxOsReleaseBytes = 64 * 1024;

std::optional<std::string> read_os_release(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The read stops at the limit; resizing to gcount drops the unused zero bytes a shorter file
    // leaves.
    std::string text(static_cast<std::size_t>(kMaxOsReleaseBytes), '\0');
    in.read(text.data(), kMaxOsReleaseBytes);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::string os_version_name() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto text = read_os_release(path)) {
            if (auto name = os_release_name(*text)) {
                return *name;
            }
        }
    }
    return "Linux";
}

}  // namespace torlu::platform
