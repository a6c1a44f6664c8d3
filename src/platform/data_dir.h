#pragma once

#include <filesystem>
#include <optional>

#include "platform/environment.h"

namespace torlu::platform {

// The per-user data folder `OrvaneTorlu`: inside LOCALAPPDATA when that is set (the Windows
// convention, also honoured here), else inside the XDG data home (~/.local/share by default).
std::filesystem::path app_data_dir(const Environment& env);

// XDG_DATA_HOME when it is an absolute path, else ~/.local/share; none without a home folder.
std::optional<std::filesystem::path> xdg_data_home(const Environment& env);

}  // namespace torlu::platform
