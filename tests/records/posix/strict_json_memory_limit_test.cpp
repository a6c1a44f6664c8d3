#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "records/strict_json.h"

namespace torlu {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Room the readers get beyond what the test process holds already, as `ulimit -v 400000` gives
// a process that has just started.
constexpr rlim_t kHeadroom = rlim_t{400'000} * 1024;

rlim_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

struct LimitedRun {
    std::string outcome;               // how the child ended, "exit 0" when it answered
    std::vector<std::string> answers;  // each reader's error, or "read" when it took the text
};

// Reads `text` with both readers in a child process whose address space can grow by kHeadroom
// and no more, so that a reader asking for more memory than that meets an allocation failure.
LimitedRun read_under_memory_limit(const std::string& text) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return {"no pipe", {}};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const rlim_t limit = address_space_in_use() + kHeadroom;
        const rlimit address_space{limit, limit};
        if (::setrlimit(RLIMIT_AS, &address_space) != 0) {
            ::_exit(3);
        }
        std::string answers;
        for (auto parse : {&parse_strict_json, &parse_call_arguments}) {
            auto parsed = parse(text, 128);
            answers += (parsed ? std::string("read") : parsed.error()) + '\n';
        }
        const bool written = ::write(channel[1], answers.data(), answers.size()) ==
                             static_cast<ssize_t>(answers.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(channel[1]);
    LimitedRun run;
    std::string line;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got; ++at) {
            if (buffer[at] == '\n') {
                run.answers.push_back(line);
                line.clear();
            } else {
                line += buffer[at];
            }
        }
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

// A run of colons after one key once made the first pass count a member for each and reserve
// room for all of them (some 480 MB for 10 MB of text) before the parse failed; under a memory
// limit the process died. Such text gets the parse's own error, and a well-formed text too large
// for the memory left is refused as unreadable: neither ends the process.
TEST(StrictJsonUnderAMemoryLimit, TextTooLargeForTheMemoryLeftIsAnErrorNeverACrash) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory at start, so no limit "
                        "on the address space can leave it room to run";
    }
    const LimitedRun colons = read_under_memory_limit("{\"a\"" + std::string(10u << 20, ':'));
    EXPECT_EQ(colons.outcome, "exit 0");
    ASSERT_EQ(colons.answers.size(), 2u);
    for (const std::string& answer : colons.answers) {
        EXPECT_NE(answer.find("syntax error while parsing value - unexpected ':'"),
                  std::string::npos)
            << answer;
    }

    // Ten million empty arrays in one: each costs a value in the list and storage of its own,
    // far more than the headroom.
    std::string arrays = "[";
    for (int i = 0; i < 10'000'000; ++i) {
        arrays += "[],";
    }
    arrays.back() = ']';
    const LimitedRun large = read_under_memory_limit(arrays);
    EXPECT_EQ(large.outcome, "exit 0");
    EXPECT_EQ(large.answers, (std::vector<std::string>(2, "not enough memory to read the text")));
}

}  // namespace
}  // namespace torlu
