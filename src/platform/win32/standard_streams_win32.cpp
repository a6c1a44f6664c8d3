#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/standard_streams.h"
#include "platform/win32/console.h"

namespace torlu::platform {

Utf8StandardStreams::Utf8StandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (!is_console(GetStdHandle(STD_OUTPUT_HANDLE)) &&
        !is_console(GetStdHandle(STD_ERROR_HANDLE))) {
        return;
    }
    const UINT previous = GetConsoleOutputCP();
    if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        previous_console_code_page_ = previous;
    }
}

Utf8StandardStreams::~Utf8StandardStreams() {
    if (previous_console_code_page_ == 0) {
        return;
    }
    // What is still buffered is UTF-8 and must reach the console while it reads UTF-8.
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(previous_console_code_page_);
}

}  // namespace torlu::platform
