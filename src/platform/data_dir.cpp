#include "platform/data_dir.h"

#include "platform/path_text.h"

namespace torlu::platform {

namespace fs = std::filesystem;

fs::path app_data_dir(const Environment& env) {
    constexpr const char* kFolderName = "OrvaneTorlu";
    if (auto local = env.get("LOCALAPPDATA")) {
        return path_from_utf8(*local) / kFolderName;
    }
    if (auto data_home = xdg_data_home(env)) {
        return *data_home / kFolderName;
    }
    return fs::path(".") / kFolderName;
}

std::optional<fs::path> xdg_data_home(const Environment& env) {
    if (auto xdg = env.get("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg);
    }
    if (auto home = env.get("HOME"); home && !home->empty()) {
        return fs::path(*home) / ".local" / "share";
    }
    return std::nullopt;
}

}  // namespace torlu::platform
