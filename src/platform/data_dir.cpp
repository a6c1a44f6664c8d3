/*
 * Picks the per-user data folder: a non-empty LOCALAPPDATA comes first, else the fallback base,
 * each joined with the same folder name.
 */
#include "platform/data_dir.h"

#include "platform/path_text.h"

namespace torlu::platform {

std::filesystem::path app_data_dir(const Environment& env) {
    constexpr const char* kFolderName = "OrvaneTorlu";
    if (auto local = non_empty_variable(env, "LOCALAPPDATA")) {
        return path_from_utf8(*local) / kFolderName;
    }
    return data_base_without_local_app_data(env) / kFolderName;
}

}  // namespace torlu::platform
