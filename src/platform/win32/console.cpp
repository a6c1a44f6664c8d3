#include "platform/win32/console.h"

namespace torlu::platform {

bool is_console(HANDLE handle) {
    // NUL is a character device too; only a console has a console mode.
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace torlu::platform
