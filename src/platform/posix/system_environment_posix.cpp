#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/system_environment.h"
#include "platform/utf8.h"

namespace torlu::platform {
namespace {

std::optional<std::string> read_variable(std::string_view name) {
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

std::optional<std::string> host_name() {
    std::array<char, 256> buffer{};
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0') {
        return std::nullopt;
    }
    std::string name(buffer.data());
    return is_valid_utf8(name) ? std::optional<std::string>(name) : std::nullopt;
}

}  // namespace

// The computer name has a natural POSIX source when it is not set: the host name. (The profile
// folder's stand-in, the home folder with its XDG user folders, is the user folders' concern.)
std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    if (auto value = read_variable(name)) {
        return value;
    }
    if (name == "COMPUTERNAME") {
        return host_name();
    }
    return std::nullopt;
}

}  // namespace torlu::platform
