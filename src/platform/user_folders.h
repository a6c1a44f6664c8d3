#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.h"

namespace torlu::platform {

// The user's own folders, where people keep the files they work on.
struct UserFolders {
    std::filesystem::path profile;  // the home or profile folder
    std::filesystem::path downloads;
    std::filesystem::path desktop;
    std::filesystem::path documents;
};

// From `USERPROFILE` when it is set and not empty (its Downloads, Desktop and Documents), else
// `user_folders_without_profile`. The folders need not exist.
std::optional<UserFolders> user_folders(const Environment& env);

// The user's folders when `USERPROFILE` is unset or empty. On Windows nothing: the profile is where
// Windows keeps them. On POSIX the home folder, with the desktop's own names for them from
// `user-dirs.dirs` in the XDG config folder where it names them (they are often translated),
// else the English names; nothing without an absolute home folder.
std::optional<UserFolders> user_folders_without_profile(const Environment& env);

// The folder the line `name="..."` of a `user-dirs.dirs` text names, with `$HOME` at its start
// standing for `home`. Nothing when the text does not name it, names it in a form the file
// does not allow, or names the home folder itself (which switches the folder off).
std::optional<std::filesystem::path> user_dirs_entry(std::string_view text, std::string_view name,
                                                     const std::filesystem::path& home);

}  // namespace torlu::platform
