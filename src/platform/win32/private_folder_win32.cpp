#include "platform/os_error.h"
#include "platform/private_folder.h"

namespace torlu::platform {

namespace fs = std::filesystem;

// New folders and files inherit the access list of the folder above them, which inside the
// user's profile admits the user and the system alone.
std::expected<void, std::string> create_private_folders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return std::unexpected(os_error_text(error));
    }
    return {};
}

std::expected<void, std::string> create_private_file_if_missing(const fs::path&) {
    return {};
}

}  // namespace torlu::platform
