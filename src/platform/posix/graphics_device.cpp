/*
 * Looks under a given device folder for a dri entry named card* or renderD*, or for an nvidiactl
 * entry.
 */
#include "platform/posix/graphics_device.h"

#include <string>
#include <system_error>

namespace torlu::platform {
namespace {

bool is_drm_node(const std::string& name) {
    return name.starts_with("card") || name.starts_with("renderD");
}

bool drm_node_present(const std::filesystem::path& folder) {
    std::error_code error;
    // An error opening or stepping through the folder, as when dri is absent, ends the search with
    // false instead of throwing.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (is_drm_node(entry->path().filename().string())) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool graphics_device_present(const std::filesystem::path& devices) {
    std::error_code error;
    // exists with an error code gives false instead of throwing when the check itself fails.
    return drm_node_present(devices / "dri") ||
           std::filesystem::exists(devices / "nvidiactl", error);
}

}  // namespace torlu::platform
