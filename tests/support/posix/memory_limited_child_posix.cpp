#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/memory_limited_child.h"

namespace torlu::testing {
namespace {

rlim_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

bool write_all(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + at, text.size() - at);
        if (wrote <= 0) {
            return false;
        }
        at += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

LimitedRun run_with_memory_headroom(std::size_t headroom,
                                    const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return {"no pipe", {}};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const rlim_t limit = address_space_in_use() + headroom;
        const rlimit address_space{limit, limit};
        if (::setrlimit(RLIMIT_AS, &address_space) != 0) {
            ::_exit(3);
        }
        const std::string output = work();
        ::_exit(write_all(channel[1], output) ? 0 : 4);
    }
    ::close(channel[1]);
    LimitedRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        run.outcome = "not started";
    } else if (WIFSIGNALED(status)) {
        run.outcome = "killed by signal " + std::to_string(WTERMSIG(status));
    } else {
        run.outcome = "exit " + std::to_string(WEXITSTATUS(status));
    }
    return run;
}

}  // namespace torlu::testing
