#include "platform/desktop_entry.h"

#include <algorithm>

#include "platform/path_text.h"
#include "platform/utf8.h"

namespace torlu::platform {
namespace {

bool has_control_character(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Characters that make an Exec argument need quotes. Quotes only where needed: some launchers
// (xdg-open without a desktop environment among them) take the first word of Exec as it stands,
// quotes included, and find no such program.
bool needs_quotes(std::string_view path) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    return path.find_first_of(kReserved) != std::string_view::npos;
}

// One Exec argument: quoted when it holds a reserved character, with the characters that stay
// special inside quotes escaped; then the key-value escape of backslashes, and `%` doubled so it
// is not a field code.
std::string exec_argument(std::string_view path) {
    std::string argument;
    if (needs_quotes(path)) {
        argument = "\"";
        for (char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                argument += '\\';
            }
            argument += c;
        }
        argument += '"';
    } else {
        argument = path;
    }

    std::string escaped;
    for (char c : argument) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '%') {
            escaped += "%%";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::optional<std::string> url_handler_desktop_entry(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    if (path.empty() || !is_valid_utf8(path) || has_control_character(path)) {
        return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=TORLU\n"
           "Exec=" +
           exec_argument(path) +
           " %u\n"
           "MimeType=x-scheme-handler/orvane-torlu;\n"
           "NoDisplay=true\n"
           "Terminal=false\n";
}

std::optional<std::filesystem::path> user_applications_dir(const Environment& env) {
    if (auto xdg = env.get("XDG_DATA_HOME"); xdg && path_from_utf8(*xdg).is_absolute()) {
        return path_from_utf8(*xdg) / "applications";
    }
    if (auto home = env.get("HOME"); home && path_from_utf8(*home).is_absolute()) {
        return path_from_utf8(*home) / ".local" / "share" / "applications";
    }
    return std::nullopt;
}

}  // namespace torlu::platform
