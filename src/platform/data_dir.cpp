#include "platform/data_dir.h"

namespace torlu::platform {

namespace fs = std::filesystem;

fs::path app_data_dir(const Environment& env) {
    constexpr const char* kFolderName = "OrvaneTorlu";
    if (auto local = env.get("LOCALAPPDATA")) {
        return fs::path(*local) / kFolderName;
    }
    if (auto xdg = env.get("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / kFolderName;
    }
    if (auto home = env.get("HOME"); home && !home->empty()) {
        return fs::path(*home) / ".local" / "share" / kFolderName;
    }
    return fs::path(".") / kFolderName;
}

}  // namespace torlu::platform
