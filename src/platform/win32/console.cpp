/*
 * Detects console handles and switches output to UTF-8 through replaceable ConsoleCalls. The code
 * page handed back tells the caller what to restore.
 */
#include "platform/win32/console.h"

namespace torlu::platform {

bool is_console(HANDLE handle) {
    // NUL is a character device too; only a console has a console mode.
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

ConsoleCalls system_console_calls() {
    return ConsoleCalls{
        .is_console = is_console,
        .output_code_page = [] { return GetConsoleOutputCP(); },
        .set_output_code_page = [](UINT code_page) { return SetConsoleOutputCP(code_page) != 0; },
    };
}

UINT switch_console_to_utf8(HANDLE out, HANDLE err, const ConsoleCalls& calls) {
    if (!calls.is_console(out) && !calls.is_console(err)) {
        return 0;
    }
    const UINT previous = calls.output_code_page();
    // Returning 0 when the page is already UTF-8 or the switch fails means the caller has nothing
    // to restore.
    if (previous == CP_UTF8 || !calls.set_output_code_page(CP_UTF8)) {
        return 0;
    }
    return previous;
}

}  // namespace torlu::platform
