#include "platform/posix/proc_process_probe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace torlu::platform {
namespace {

using testing::TempDir;

constexpr std::string_view kCollector = "OrvaneTorlu.Collector.exe";

TEST(ExecutableNameMatches, ComparesTheWholeNameIgnoringAsciiCase) {
    struct Case {
        std::string_view file_name;
        bool matches;
    };
    const Case cases[] = {
        {"OrvaneTorlu.Collector.exe", true},
        {"ORVANETORLU.COLLECTOR.EXE", true},
        {"orvanetorlu.collector.exe", true},
        {"OrvaneTorlu.Collector", true},  // a build for this system has no ".exe"
        {"orvanetorlu.COLLECTOR", true},
        {"OrvaneTorlu.Collector.ex", false},
        {"OrvaneTorlu.Collector.exe ", false},
        {" OrvaneTorlu.Collector", false},
        {"OrvaneTorlu.Col", false},  // what `comm` keeps of the name: not enough to tell
        {"OrvaneTorlu.Collector.exe.bak", false},
        {"", false},
        {"\xC3\x96rvaneTorlu.Collector.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(executable_name_matches(c.file_name, kCollector), c.matches) << c.file_name;
    }
    EXPECT_FALSE(executable_name_matches("", ".exe"));
    EXPECT_TRUE(executable_name_matches("sleep", "sleep"));
}

// A folder laid out like /proc, with only the files the probe reads.
class FakeProcTree {
  public:
    struct Process {
        std::string comm;
        std::string cmdline;  // NUL-separated, as the kernel writes it
        std::optional<std::string> status;
        std::optional<std::string> stat;
    };

    void add(const std::string& pid, const Process& process) {
        const auto folder = dir / pid;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "comm") << process.comm << "\n";
        std::ofstream(folder / "cmdline", std::ios::binary) << process.cmdline;
        if (process.status) {
            std::ofstream(folder / "status") << *process.status;
        }
        if (process.stat) {
            std::ofstream(folder / "stat") << *process.stat;
        }
    }

    TempDir dir;
};

std::string stat_line(std::string_view name, int utime, int stime) {
    return "4242 (" + std::string(name) + ") S 1 4242 4242 0 -1 4194560 1 0 0 0 " +
           std::to_string(utime) + " " + std::to_string(stime) + " 0 0 20 0 1 0 100 0 0\n";
}

TEST(ProcProcessProbe, ReadsNameMemoryAndCpuTimeFromTheProcFiles) {
    FakeProcTree proc;
    using namespace std::string_literals;
    proc.add("300", {"OrvaneTorlu.Col", "/opt/torlu/OrvaneTorlu.Collector\0--quiet\0"s,
                     "Name:\tOrvaneTorlu.Col\nVmPeak:\t  90000 kB\nVmRSS:\t   56320 kB\n",
                     stat_line("OrvaneTorlu.Col", 250, 50)});
    // Started under Wine: a Windows path in the first argument, blanks and parentheses in the
    // command name.
    proc.add("12", {"Orvane (x) y", "C:\\Tools\\ORVANETORLU.COLLECTOR.EXE\0"s, "VmRSS:\t40960 kB\n",
                    stat_line("Orvane (x) y", 7, 3)});
    // A kernel thread has no VmRSS; its working set reads 0.
    proc.add("7", {"OrvaneTorlu.Collector.exe", "", "Name:\tkthread\n", stat_line("k", 0, 1)});
    // Gone since the listing: no stat, left out.
    proc.add("8", {"OrvaneTorlu.Collector.exe", "", std::nullopt, std::nullopt});
    proc.add("9", {"bash", "/bin/bash\0"s, "VmRSS:\t1 kB\n", stat_line("bash", 1, 1)});
    proc.add("self", {"OrvaneTorlu.Collector.exe", "", "VmRSS:\t1 kB\n", stat_line("x", 1, 1)});

    const ProcProcessProbe probe(proc.dir.path(), 100);
    const auto found = probe.find_processes(kCollector);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].pid, 7u);
    EXPECT_EQ(found[0].working_set_mib, 0.0);
    EXPECT_EQ(found[0].cpu_time_100ns, 100'000u);
    EXPECT_EQ(found[1].pid, 12u);
    EXPECT_EQ(found[1].working_set_mib, 40.0);
    EXPECT_EQ(found[1].cpu_time_100ns, 1'000'000u);  // 10 ticks of 10 ms
    EXPECT_EQ(found[2].pid, 300u);
    EXPECT_EQ(found[2].working_set_mib, 55.0);
    EXPECT_EQ(found[2].cpu_time_100ns, 30'000'000u);  // 3 s

    // Another tick rate converts without losing the remainder.
    const ProcProcessProbe odd_rate(proc.dir.path(), 3);
    EXPECT_EQ(odd_rate.find_processes(kCollector)[1].cpu_time_100ns, 33'333'333u);
    EXPECT_TRUE(probe.find_processes("sleep").empty());
}

TEST(ProcProcessProbe, AMissingProcFolderFindsNothing) {
    TempDir dir;
    const ProcProcessProbe probe(dir / "absent", 100);
    EXPECT_TRUE(probe.find_processes(kCollector).empty());
}

// A child started as the collector would be on this system: its `comm` is "sleep", only the
// first argument carries the collector's name.
TEST(ProcProcessProbe, FindsARunningProcessByItsFirstArgument) {
    char program[] = "/opt/orvane/OrvaneTorlu.Collector";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, environ), 0);

    const ProcProcessProbe probe;
    std::vector<ProcessInfo> found;
    // The child's arguments appear once exec has run.
    for (int attempt = 0; attempt < 200 && found.empty(); ++attempt) {
        found = probe.find_processes(kCollector);
        if (found.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    ASSERT_FALSE(found.empty());
    const auto it = std::ranges::find(found, static_cast<std::uint32_t>(child), &ProcessInfo::pid);
    ASSERT_NE(it, found.end());
    EXPECT_GT(it->working_set_mib, 0.0);
    EXPECT_GE(probe.processor_count(), 1u);
}

}  // namespace
}  // namespace torlu::platform
