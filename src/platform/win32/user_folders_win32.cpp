#include "platform/user_folders.h"

namespace torlu::platform {

// Windows names the user's folders through the profile alone: a HOME that a POSIX-style shell
// sets is no Windows folder of the user's.
std::optional<UserFolders> user_folders_without_profile(const Environment&) {
    return std::nullopt;
}

}  // namespace torlu::platform
