/*
 * Formats operating-system error codes as strerror text followed by the number in parentheses.
 */
#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

namespace torlu::platform {

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string os_error_text(const std::error_code& error) {
    // Only system and generic categories hold errno values that strerror understands; other
    // categories keep their own message.
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return os_error_text(error.value());
    }
    return error.message();
}

std::string last_os_error_text() {
    return os_error_text(errno);
}

}  // namespace torlu::platform
