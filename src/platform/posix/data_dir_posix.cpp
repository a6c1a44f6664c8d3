/*
 * Picks the POSIX base folder for data: an absolute XDG_DATA_HOME, else HOME/.local/share, else
 * the working folder.
 */
#include "platform/data_dir.h"
#include "platform/path_text.h"

namespace torlu::platform {

namespace fs = std::filesystem;

fs::path data_base_without_local_app_data(const Environment& env) {
    return xdg_data_home(env).value_or(fs::path("."));
}

std::optional<fs::path> xdg_data_home(const Environment& env) {
    // A relative XDG_DATA_HOME is passed over, so HOME decides.
    if (auto xdg = env.get("XDG_DATA_HOME"); xdg && path_from_utf8(*xdg).is_absolute()) {
        return path_from_utf8(*xdg);
    }
    if (auto home = non_empty_variable(env, "HOME")) {
        return path_from_utf8(*home) / ".local" / "share";
    }
    return std::nullopt;
}

}  // namespace torlu::platform
