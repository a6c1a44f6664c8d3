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
    previous_console_code_page_ = switch_console_to_utf8(
        GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), system_console_calls());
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
