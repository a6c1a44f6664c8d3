#include <windows.h>
#include <shellapi.h>

#include "platform/program_arguments.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        // Out of memory at start: the run time's reading is all there is.
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) {
        arguments.push_back(narrow(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace torlu::platform
