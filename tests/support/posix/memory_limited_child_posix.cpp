/*
 * Runs work in a forked child whose address-space soft limit is set to what the child already uses
 * plus a given headroom, and collects the child's output and how it ended. The output travels
 * through a pipe that the parent drains before reaping. leave_only and lift_memory_limit act in
 * the process that calls them. One takes memory in 16 KiB blocks and gives back about the
 * requested room, and the other raises the soft limit to the hard one.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/memory_limited_child.h"

namespace torlu::testing {
namespace {

rlim_t address_space_in_use() {
    // The first field of statm is the total program size in pages.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // For example, 50000 pages of 4096 bytes give 204800000 bytes.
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

std::vector<void*> leave_only(std::size_t room) {
    constexpr std::size_t kBlock = std::size_t{16} << 10;
    std::vector<void*> blocks;
    // Capacity is at least 65536 blocks of 16 KiB, 1 GiB. Reserving first means push_back never
    // allocates inside the loop, which stops once capacity is reached.
    blocks.reserve(std::size_t{1} << 16);
    while (blocks.size() < blocks.capacity()) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) {
            break;
        }
        blocks.push_back(block);
    }
    // Whole blocks are freed until at least `room` bytes are back. A room of 20000 frees two
    // blocks, 32768 bytes.
    for (std::size_t freed = 0; freed < room && !blocks.empty(); freed += kBlock) {
        std::free(blocks.back());
        blocks.pop_back();
    }
    // The blocks still held are returned, so that memory stays taken until the caller frees it.
    return blocks;
}

bool lift_memory_limit() {
    rlimit address_space{};
    if (::getrlimit(RLIMIT_AS, &address_space) != 0) {
        return false;
    }
    address_space.rlim_cur = address_space.rlim_max;
    return ::setrlimit(RLIMIT_AS, &address_space) == 0;
}

LimitedRun run_with_memory_headroom(std::size_t headroom,
                                    const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return {"no pipe", {}};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Only the soft limit: the hard one stays, so that the child can lift the limit again.
        rlimit address_space{};
        if (::getrlimit(RLIMIT_AS, &address_space) != 0) {
            ::_exit(3);
        }
        // With 200 MB in use and 10 MB of headroom, the child may map 210 MB in all.
        address_space.rlim_cur = address_space_in_use() + headroom;
        if (::setrlimit(RLIMIT_AS, &address_space) != 0) {
            ::_exit(3);
        }
        // Exit 3 means the limit could not be set and exit 4 means the output could not be
        // written. The parent reports these as "exit 3" and "exit 4".
        const std::string output = work();
        ::_exit(write_all(channel[1], output) ? 0 : 4);
    }
    ::close(channel[1]);
    LimitedRun run;
    char buffer[4096];
    // Draining the pipe before waitpid keeps a child whose output exceeds the pipe's buffer from
    // blocking on its write.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    // A failed fork also reads end of stream at once, because the parent has closed the only write
    // end.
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
