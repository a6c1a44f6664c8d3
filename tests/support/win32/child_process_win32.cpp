/*
 * Starts a program with its standard output and error written to files, waits for it to end and
 * answers its exit code, or -1 when it could not be started. The environment block holds the
 * caller's entries plus three variables copied from this process. The output handles are opened
 * inheritable and closed in the parent right after the start, so that afterwards only the child
 * holds them.
 */
#include <windows.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"
#include "support/child_process.h"

namespace torlu::testing {
namespace {

// Shared for everything: under Wine the console host of an earlier child can hold its copy of
// the handle a moment after that child ended, and the file is to be emptied all the same.
HANDLE inheritable_output(const std::filesystem::path& path) {
    // bInheritHandle TRUE lets the child, started with handle inheritance on, use this handle as
    // its stdout or stderr; CREATE_ALWAYS empties a file left by an earlier run.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int run_child_process(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment,
                      const std::filesystem::path& stdout_file,
                      const std::filesystem::path& stderr_file) {
    // The block is wide because CREATE_UNICODE_ENVIRONMENT is passed: each entry ends in a NUL and
    // one more NUL ends the block, so {"A=1"} gives "A=1\0", then any copied variables, then "\0".
    std::wstring block;
    for (const std::string& entry : environment) {
        block += platform::widen(entry) + L'\0';
    }
    // Only these three are taken from this process, and only when they are set here; everything
    // else the child sees comes from `environment`.
    for (const char* name : {"SystemRoot", "TEMP", "TMP"}) {
        if (const char* value = std::getenv(name)) {
            block += platform::widen(std::string(name) + "=" + value) + L'\0';
        }
    }
    block += L'\0';
    // CreateProcessW may write into the command line buffer, so it gets a mutable wstring through
    // line.data().
    std::wstring line = platform::widen(platform::windows_command_line(argv));
    const HANDLE out = inheritable_output(stdout_file);
    const HANDLE err = inheritable_output(stderr_file);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The program is named explicitly, so it is not looked up from the command line's first token;
    // argv must not be empty.
    const std::wstring program = platform::widen(argv.front());
    const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                                        nullptr, &startup, &process);
    // The parent's copies are closed whether or not the start worked; a started child keeps its
    // inherited ones.
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        return -1;
    }
    // The wait has no limit, so a child that never ends hangs the caller.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace torlu::testing
