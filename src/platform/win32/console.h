#pragma once

#include <windows.h>

#include <functional>

namespace torlu::platform {

// Whether `handle` writes to a console's screen: a console shows text in its output code page,
// while a pipe, a file or the NUL device takes bytes as they come.
bool is_console(HANDLE handle);

// The console calls that choosing an output code page makes; tests put stand-ins in their place
// (Wine gives a program without a window of its own no console to try them on).
struct ConsoleCalls {
    std::function<bool(HANDLE)> is_console;
    std::function<UINT()> output_code_page;
    std::function<bool(UINT)> set_output_code_page;
};

// This system's console calls.
ConsoleCalls system_console_calls();

// Switches the console that `out` or `err` writes to, if either does, to UTF-8 output. Gives the
// code page to put back once the program is done, or 0 when nothing was changed (no console,
// one already in UTF-8, or a switch the console refused).
UINT switch_console_to_utf8(HANDLE out, HANDLE err, const ConsoleCalls& calls);

}  // namespace torlu::platform
