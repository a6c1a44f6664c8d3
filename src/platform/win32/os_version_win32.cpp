/*
 * Always reports the name Windows 11, without asking the system.
 */
#include "platform/os_version.h"

namespace torlu::platform {

std::string os_version_name() {
    return "Windows 11";
}

}  // namespace torlu::platform
