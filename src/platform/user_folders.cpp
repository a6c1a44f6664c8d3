#include "platform/user_folders.h"

#include "platform/file_replace.h"
#include "platform/path_text.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// The quoted value of one `NAME="value"` line, its backslash escapes undone.
std::optional<std::string> quoted_value(std::string_view rest) {
    if (!rest.starts_with("=\"")) {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 2; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            return value;
        }
        if (c == '\\' && i + 1 < rest.size()) {
            value += rest[++i];
        } else {
            value += c;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> resolve(std::string_view value, const fs::path& home) {
    constexpr std::string_view kHome = "$HOME";
    fs::path folder;
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        std::string_view relative = value.substr(kHome.size());
        while (relative.starts_with('/')) {
            relative.remove_prefix(1);
        }
        folder = relative.empty() ? home : home / relative;
    } else if (value.starts_with('/')) {
        folder = fs::path(value);
    } else {
        return std::nullopt;
    }
    if (folder.lexically_normal() == home.lexically_normal() ||
        folder.lexically_normal() == (home / "").lexically_normal()) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace

std::optional<fs::path> user_dirs_entry(std::string_view text, std::string_view name,
                                        const fs::path& home) {
    std::optional<fs::path> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (!line.starts_with(name)) {
            continue;
        }
        // The file is read as shell assignments: the last one counts.
        if (auto value = quoted_value(line.substr(name.size()))) {
            found = resolve(*value, home);
        }
    }
    return found;
}

std::optional<UserFolders> user_folders(const Environment& env) {
    if (auto profile = env.get("USERPROFILE")) {
        const fs::path base = path_from_utf8(*profile);
        return UserFolders{base, base / "Downloads", base / "Desktop", base / "Documents"};
    }
    const auto home_text = env.get("HOME");
    if (!home_text || !fs::path(*home_text).is_absolute()) {
        return std::nullopt;
    }
    const fs::path home(*home_text);
    fs::path config = home / ".config";
    if (auto xdg = env.get("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        config = fs::path(*xdg);
    }
    const std::string text = read_file(config / "user-dirs.dirs").value_or(std::string());
    const auto folder = [&](std::string_view name, std::string_view english) {
        return user_dirs_entry(text, name, home).value_or(home / english);
    };
    return UserFolders{home, folder("XDG_DOWNLOAD_DIR", "Downloads"),
                       folder("XDG_DESKTOP_DIR", "Desktop"),
                       folder("XDG_DOCUMENTS_DIR", "Documents")};
}

}  // namespace torlu::platform
