/*
 * Without a local app-data folder, the data base is the current directory.
 */
#include "platform/data_dir.h"

namespace torlu::platform {

std::filesystem::path data_base_without_local_app_data(const Environment&) {
    return ".";
}

}  // namespace torlu::platform
