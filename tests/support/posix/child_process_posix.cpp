/*
 * Runs a program in a forked child whose standard output and error go to truncated files with mode
 * 0600. argv and envp are built as null-terminated arrays, and execve runs the first argument as a
 * path with no PATH search. The parent waits for the child and returns its exit status, or -1 when
 * fork fails or the child did not exit normally.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace torlu::testing {

int run_child_process(const std::vector<std::string>& argv_text,
                      const std::vector<std::string>& environment,
                      const std::filesystem::path& stdout_file,
                      const std::filesystem::path& stderr_file) {
    // These are copies because execve takes non-const char pointers, which come from data() of
    // these strings.
    std::vector<std::string> args = argv_text;
    std::vector<std::string> entries = environment;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : entries) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        // When exec fails, _exit ends the child with 127 without running the parent's atexit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    if (child < 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace torlu::testing
