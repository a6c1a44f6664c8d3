#include "cloud/sign_in/owed_sync_off.h"

#include <new>
#include <system_error>

#include "cloud/protected_files.h"
#include "platform/file_replace.h"

namespace torlu::cloud {

std::expected<void, std::string> note_owed_sync_off(const Context& context) {
    return platform::replace_file_atomically(owed_sync_off_path(context), "", /*owner_only=*/true);
}

bool sync_off_owed(const Context& context) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(owed_sync_off_path(context), error));
}

// A note that cannot be removed is read again at the next start, which finds the policy off and
// tries once more; nothing is lost by not reporting it, nor by memory too short for its name.
void clear_owed_sync_off(const Context& context) noexcept {
    try {
        std::error_code error;
        std::filesystem::remove(owed_sync_off_path(context), error);
    } catch (const std::bad_alloc&) {
        // Left for the next start.
    }
}

}  // namespace torlu::cloud
