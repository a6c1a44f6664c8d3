/*
 * Splits a UTF-16 command line with the system's parser and converts each argument after the
 * program name to strict UTF-8.
 */
#include "platform/win32/command_line_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/os_error.h"
#include "platform/program_arguments.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

struct LocalFreeDeleter {
    // CommandLineToArgvW hands back a single block that must be freed with LocalFree.
    void operator()(wchar_t** block) const { LocalFree(block); }
};

}  // namespace

std::expected<std::vector<std::string>, std::string> arguments_of_command_line(
    const wchar_t* command_line) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(
        CommandLineToArgvW(command_line, &count));
    if (!wide) {
        return std::unexpected("the command line cannot be read: " + last_os_error_text());
    }
    std::vector<std::string> arguments;
    // Index 0 is the program's name and is skipped; reported positions keep the same numbering.
    for (int index = 1; index < count; ++index) {
        auto text = narrow_strict(wide.get()[index]);
        if (!text) {
            return std::unexpected(unreadable_argument_text(index, "an unpaired UTF-16 surrogate"));
        }
        arguments.push_back(std::move(*text));
    }
    return arguments;
}

}  // namespace torlu::platform
