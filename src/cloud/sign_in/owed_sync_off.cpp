#include "cloud/sign_in/owed_sync_off.h"

#include <system_error>

#include "cloud/protected_files.h"
#include "platform/file_replace.h"

namespace torlu::cloud {

void note_owed_sync_off(const Context& context) {
    (void)platform::replace_file_atomically(owed_sync_off_path(context), "", /*owner_only=*/true);
}

bool sync_off_owed(const Context& context) {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(owed_sync_off_path(context), error));
}

// A note that cannot be removed is read again at the next start, which finds the policy off and
// tries once more; nothing is lost by not reporting it.
void clear_owed_sync_off(const Context& context) {
    std::error_code error;
    std::filesystem::remove(owed_sync_off_path(context), error);
}

}  // namespace torlu::cloud
