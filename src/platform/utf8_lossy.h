#pragma once

#include <string>
#include <string_view>

namespace torlu::platform {

// Bytes from the system (paths, names) as text: each byte that starts no valid UTF-8 sequence
// becomes U+FFFD, everything else is kept.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace torlu::platform
