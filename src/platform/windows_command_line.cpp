/*
 * Builds Windows command lines that argv parsing reads back unchanged: each argument is quoted
 * only when it is empty or holds a blank or a quote, and the arguments are joined with single
 * spaces. Also gives the arguments for the `reg` runs that register the URL scheme.
 */
#include "platform/windows_command_line.h"

namespace torlu::platform {

std::string quote_windows_argument(std::string_view argument) {
    const bool needs_quotes =
        argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
    // For example, C:\dir\file passes through as it is, because backslashes alone need no quoting.
    if (!needs_quotes) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    // Backslashes are counted rather than written until the next character shows whether they come
    // before a quote.
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote escape each other, and one more escapes the quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes sit before the closing quote, so they are doubled too.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) {
            line += ' ';
        }
        line += quote_windows_argument(argument);
    }
    return line;
}

std::vector<std::vector<std::string>> url_scheme_reg_arguments(std::string_view executable) {
    const std::string key = "HKCU\\Software\\Classes\\orvane-torlu";
    // The handler runs the executable with the URL as its one quoted argument, %1.
    const std::string command = "\"" + std::string(executable) + "\" \"%1\"";
    return {
        {"add", key, "/ve", "/d", "URL:TORLU Protocol", "/f"},
        {"add", key, "/v", "URL Protocol", "/d", "", "/f"},
        {"add", key + "\\shell\\open\\command", "/ve", "/d", command, "/f"},
    };
}

}  // namespace torlu::platform
