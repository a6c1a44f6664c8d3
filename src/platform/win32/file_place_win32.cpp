#include <windows.h>

#include "platform/file_place.h"
#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::expected<fs::path, std::string> create_private_temporary_file(const fs::path& folder) {
    // Owner-only needs nothing here: the data folder lies in the user's profile, whose access
    // list new files inherit.
    const fs::path in = folder.empty() ? fs::path(".") : folder;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path temporary = in / temporary_file_name();
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            return temporary;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return std::unexpected(last_os_error_text());
}

std::expected<Placement, std::string> place_file_if_absent(const fs::path& source,
                                                           const fs::path& target) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return Placement::placed;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return Placement::taken;
    }
    return std::unexpected(os_error_text(static_cast<int>(error)));
}

}  // namespace torlu::platform
