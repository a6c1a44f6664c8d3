/*
 * Reads an environment variable and returns it only when it is set and is valid UTF-8; bytes in
 * any other encoding read as unset.
 */
#include "platform/posix/system_environment.h"

#include <cstdlib>
#include <string>

#include "platform/utf8.h"

namespace torlu::platform {

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace torlu::platform
