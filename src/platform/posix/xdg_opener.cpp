#include "platform/posix/xdg_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/os_error.h"
#include "platform/posix/child_process.h"

extern char** environ;

namespace torlu::platform {
namespace {

// Only these two prefixes are web addresses; any other text is a local path, even one that looks
// like an address of another scheme ("smb://", "javascript:") or an option ("-x"). Made absolute,
// the opener can read it as nothing but a path.
std::string as_argument(std::string_view target) {
    if (target.starts_with("http://") || target.starts_with("https://")) {
        return std::string(target);
    }
    std::error_code error;
    auto absolute = std::filesystem::absolute(std::filesystem::path(target), error);
    if (error) {
        return "./" + std::string(target);
    }
    return absolute.string();
}

}  // namespace

std::expected<void, std::string> XdgOpener::open(std::string_view target) {
    if (target.empty()) {
        return std::unexpected("Nothing to open");
    }
    // An argument ends at its first NUL byte: the program would get a different target.
    if (target.find('\0') != std::string_view::npos) {
        return std::unexpected("Path or URL holds a NUL character");
    }
    if (told_to_give_up()) {
        return std::unexpected(std::string(kNotStartedText));
    }
    std::string program = program_;
    std::string argument = as_argument(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (const int code = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        code != 0) {
        return std::unexpected(program_ + ": " + os_error_text(code));
    }
    auto watched = reaper_.watch(pid, handover_wait_);
    // Without a thread for the reaper the caller waits itself; a program that outlives the wait
    // then stays a zombie once it ends, which harms nothing else.
    auto ended =
        watched ? wait_unless_given_up(*watched) : wait_for_child_within(pid, handover_wait_);
    if (!ended) {
        return std::unexpected(ended.error());
    }
    if (!*ended) {
        return {};
    }
    const int status = **ended;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    if (WIFSIGNALED(status)) {
        return std::unexpected(program_ + " was stopped by signal " +
                               std::to_string(WTERMSIG(status)));
    }
    return std::unexpected(exit_status_text(program_, WEXITSTATUS(status)));
}

ChildReaper::Outcome XdgOpener::wait_unless_given_up(
    std::future<ChildReaper::Outcome>& ended) const {
    constexpr auto kLookEvery = std::chrono::milliseconds(100);
    while (ended.wait_for(kLookEvery) == std::future_status::timeout) {
        if (told_to_give_up()) {
            // The reaper goes on watching the program, which is left to run.
            return std::nullopt;
        }
    }
    return ended.get();
}

std::string XdgOpener::exit_status_text(std::string_view program, int status) {
    return std::string(program) + " failed with exit status " + std::to_string(status);
}

}  // namespace torlu::platform
