/*
 * Registers this program as the desktop's handler for its URL scheme. It writes a desktop entry
 * into the user's applications folder and then makes it the default for the scheme through
 * xdg-mime.
 */
#include <unistd.h>

#include <climits>

#include "platform/desktop_entry.h"
#include "platform/file_replace.h"
#include "platform/posix/child_process.h"
#include "platform/url_scheme.h"

namespace torlu::platform {

// Waits for the child so it does not stay behind as a zombie; how it ended is ignored.
void run_program_quietly(const std::vector<std::string>& argv) {
    if (const auto child = spawn_quietly(argv)) {
        (void)wait_for_child(*child);
    }
}

// readlink writes no terminator and cuts a long target silently, so a length that fills the buffer
// is treated as possibly cut and refused.
std::optional<std::filesystem::path> current_executable_path() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(length));
    return std::filesystem::path(buffer);
}

// Gives up silently at the first step that fails; the error from creating the folder is ignored
// because the file write then fails on its own.
void register_url_scheme(const Environment& env, const std::filesystem::path& executable,
                         const RunProgram& run) {
    const auto entry = url_handler_desktop_entry(executable);
    const auto folder = user_applications_dir(env);
    if (!entry || !folder) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    if (!replace_file_atomically(*folder / kUrlHandlerDesktopFile, *entry)) {
        return;
    }
    // Runs only after the entry is in place, so the default never names a file that is missing.
    run({"xdg-mime", "default", std::string(kUrlHandlerDesktopFile),
         "x-scheme-handler/" + std::string(kUrlScheme)});
}

}  // namespace torlu::platform
