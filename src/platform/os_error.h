#pragma once

#include <string>
#include <system_error>

namespace torlu::platform {

// "message (os error N)": the one form in which system failures reach the user.
std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);
std::string last_os_error_text();

}  // namespace torlu::platform
