#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// The operating system's name as its users know it, for the list of devices signed in to the
// cloud account: on Linux the distribution's PRETTY_NAME (or NAME and VERSION_ID) from
// /etc/os-release, else /usr/lib/os-release, and "Linux" when neither names it.
std::string os_version_name();

// The name an os-release text gives, with its shell quoting undone; none when it gives none.
std::optional<std::string> os_release_name(std::string_view text);

}  // namespace torlu::platform
