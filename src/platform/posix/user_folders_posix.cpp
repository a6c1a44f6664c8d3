/*
 * Finds the home folder and the download, desktop and documents folders. It reads HOME,
 * XDG_CONFIG_HOME and the config folder's user-dirs.dirs file, and any folder that file does not
 * name falls back to an English name under home.
 */
#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/user_folders.h"

namespace torlu::platform {

namespace fs = std::filesystem;

std::optional<UserFolders> user_folders_without_profile(const Environment& env) {
    const auto home_text = env.get("HOME");
    // A HOME that is missing or relative gives no folders at all.
    if (!home_text || !path_from_utf8(*home_text).is_absolute()) {
        return std::nullopt;
    }
    const fs::path home = path_from_utf8(*home_text);
    fs::path config = home / ".config";
    // A relative XDG_CONFIG_HOME is ignored, leaving home/.config.
    if (auto xdg = env.get("XDG_CONFIG_HOME"); xdg && path_from_utf8(*xdg).is_absolute()) {
        config = path_from_utf8(*xdg);
    }
    // A missing file reads as empty text, so every folder falls back, for example to
    // home/Downloads.
    const std::string text = read_file(config / "user-dirs.dirs").value_or(std::string());
    const auto folder = [&](std::string_view name, std::string_view english) {
        return user_dirs_entry(text, name, home).value_or(home / english);
    };
    return UserFolders{home, folder("XDG_DOWNLOAD_DIR", "Downloads"),
                       folder("XDG_DESKTOP_DIR", "Desktop"),
                       folder("XDG_DOCUMENTS_DIR", "Documents")};
}

}  // namespace torlu::platform
