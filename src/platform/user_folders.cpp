/*
 * Finds the user's own folders. A set, non-empty USERPROFILE decides directly; otherwise the work
 * goes to user_folders_without_profile. user_dirs_entry reads `user-dirs.dirs` text line by line.
 * It uses quoted_value to take the quoted, unescaped value after a name and resolve to turn it
 * into a folder.
 */
#include "platform/user_folders.h"

#include "platform/path_text.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// The quoted value of one `NAME="value"` line, its backslash escapes undone.
std::optional<std::string> quoted_value(std::string_view rest) {
    // The `="` must follow the name at once, so a longer name that merely starts with the wanted
    // one is rejected. A value with no closing quote gives nothing, and text after the closing
    // quote is ignored.
    if (!rest.starts_with("=\"")) {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 2; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            return value;
        }
        // A backslash takes the next character literally; a backslash as the last character is
        // kept as itself.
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
    // "$HOME" counts only when it stands alone or is followed by '/', so "$HOMEX" is rejected as a
    // relative value.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        std::string_view relative = value.substr(kHome.size());
        while (relative.starts_with('/')) {
            relative.remove_prefix(1);
        }
        folder = relative.empty() ? home : home / path_from_utf8(relative);
    } else if (value.starts_with('/')) {
        folder = path_from_utf8(value);
    } else {
        return std::nullopt;
    }
    // The second comparison catches a trailing separator. For example "/home/u/" normalizes
    // differently from "/home/u", but matches "/home/u" / "".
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
        // Only leading spaces and tabs are skipped.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (!line.starts_with(name)) {
            continue;
        }
        // The file is read as shell assignments: the last one counts.
        if (auto value = quoted_value(line.substr(name.size()))) {
            // A later, well-quoted line replaces an earlier result, even when it resolves to
            // nothing. A badly quoted one leaves the earlier result in place.
            found = resolve(*value, home);
        }
    }
    return found;
}

std::optional<UserFolders> user_folders(const Environment& env) {
    if (auto profile = non_empty_variable(env, "USERPROFILE")) {
        const fs::path base = path_from_utf8(*profile);
        return UserFolders{base, base / "Downloads", base / "Desktop", base / "Documents"};
    }
    return user_folders_without_profile(env);
}

}  // namespace torlu::platform
