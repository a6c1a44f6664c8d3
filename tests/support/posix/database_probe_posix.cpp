/*
 * Starts a database probe and blocks until it writes its ready byte on a pipe whose write end's
 * number it gets on the command line. The probe is later reaped for its exit status.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/posix/database_probe.h"

namespace torlu::testing {

// The argument list is made before the fork, so nothing but system calls happens between fork
// and exec.
pid_t start_database_probe(const std::filesystem::path& probe,
                           const std::filesystem::path& database,
                           const std::vector<std::string>& args, const std::string& work) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    // The pipe has no close-on-exec flag, so descriptor ready[1] survives execv under the number
    // given as the third argument.
    std::vector<std::string> words = {probe.string(), database.string(), std::to_string(ready[1])};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the probe never " << work;
    ::close(ready[0]);
    return pid;
}

bool wait_for_probe(pid_t probe) {
    int status = 0;
    ::waitpid(probe, &status, 0);
    // A probe ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace torlu::testing
