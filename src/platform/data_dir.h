#pragma once

#include <filesystem>
#include <optional>

#include "platform/environment.h"

namespace torlu::platform {

// The per-user data folder `OrvaneTorlu`: inside LOCALAPPDATA when that is set and not empty (the
// Windows convention, also honoured on POSIX), else inside `data_base_without_local_app_data`.
std::filesystem::path app_data_dir(const Environment& env);

// The folder that holds the data folder when LOCALAPPDATA is unset or empty. On Windows the current
// folder: shells such as Git Bash set HOME there, and a folder under it is no place Windows
// keeps data in. On POSIX the XDG data home, else the current folder.
std::filesystem::path data_base_without_local_app_data(const Environment& env);

#ifndef _WIN32
// XDG_DATA_HOME when it is an absolute path, else ~/.local/share; none without a home folder.
std::optional<std::filesystem::path> xdg_data_home(const Environment& env);
#endif

}  // namespace torlu::platform
