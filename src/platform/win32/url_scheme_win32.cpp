// The Windows form of the URL-scheme registration: three runs of the system's `reg` tool under
// HKCU.
#include <windows.h>

#include "platform/url_scheme.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"

namespace torlu::platform {
namespace {

// `reg` by its full path in the system folder, so a `reg.exe` elsewhere on the search path or in
// the working folder is never the one started.
std::wstring system_reg_path() {
    // On a failed call or a path too long for the buffer the result is empty, which
    // register_url_scheme takes as reason to register nothing.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return std::wstring(folder, length) + L"\\reg.exe";
}

}  // namespace

// Starts argv[0] exactly as given, with the whole argv quoted into one command line, the standard
// streams on NUL and no console window, then waits for it to end; its exit code is not read.
void run_program_quietly(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return;
    }
    const std::wstring program = widen(argv.front());
    std::wstring line = widen(windows_command_line(argv));

    // The NUL handle is made inheritable, and inheritance is turned on for the child only when it
    // opened, so the child can use it for its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (nul != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul;
        startup.hStdOutput = nul;
        startup.hStdError = nul;
    }
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, nul != INVALID_HANDLE_VALUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // The child holds its own inherited copy, so the parent's can be closed whether or not the
    // start succeeded.
    if (nul != INVALID_HANDLE_VALUE) {
        CloseHandle(nul);
    }
    if (!started) {
        return;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Doubles the buffer until the path fits: a length equal to the buffer size means the path was
// cut, e.g. 260 returned for a 260-character buffer leads to a retry with 520.
std::optional<std::filesystem::path> current_executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void register_url_scheme(const Environment&, const std::filesystem::path& executable,
                         const RunProgram& run) {
    const std::wstring reg = system_reg_path();
    if (reg.empty()) {
        return;
    }
    for (auto arguments : url_scheme_reg_arguments(narrow(executable.wstring()))) {
        arguments.insert(arguments.begin(), narrow(reg));
        run(arguments);
    }
}

}  // namespace torlu::platform
