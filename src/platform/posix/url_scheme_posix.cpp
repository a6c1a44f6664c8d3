#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/desktop_entry.h"
#include "platform/file_replace.h"
#include "platform/url_scheme.h"

extern char** environ;

namespace torlu::platform {

void run_program_quietly(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return;
    }
    std::vector<char*> raw;
    raw.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        raw.push_back(const_cast<char*>(argument.c_str()));
    }
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return;
    }
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t child = -1;
    const int started = posix_spawnp(&child, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<std::filesystem::path> current_executable_path() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(length));
    return std::filesystem::path(buffer);
}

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
    run({"xdg-mime", "default", std::string(kUrlHandlerDesktopFile),
         "x-scheme-handler/" + std::string(kUrlScheme)});
}

}  // namespace torlu::platform
