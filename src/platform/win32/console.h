#pragma once

#include <windows.h>

namespace torlu::platform {

// Whether `handle` writes to a console's screen: a console shows text in its output code page,
// while a pipe, a file or the NUL device takes bytes as they come.
bool is_console(HANDLE handle);

}  // namespace torlu::platform
