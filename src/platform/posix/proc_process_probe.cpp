#include "platform/posix/proc_process_probe.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t k100nsPerSecond = 10'000'000;
// utime and stime are the 14th and 15th fields of `stat`; counted from the state field, which
// is the first one after the parenthesised command name, they are the 12th and 13th.
constexpr std::size_t kUtimeAfterName = 11;
constexpr std::size_t kStimeAfterName = 12;

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<std::string> read_small_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(content).str();
}

std::optional<std::uint32_t> pid_of(const fs::path& entry) {
    const std::string name = entry.filename().string();
    std::uint32_t pid = 0;
    const auto* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, pid);
    if (name.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return pid;
}

// The names a process goes by: its `comm` (cut to 15 bytes by the kernel) and the file name of
// its first command-line argument (the full name, as it was started).
std::vector<std::string> process_names(const fs::path& folder) {
    std::vector<std::string> names;
    if (auto comm = read_small_file(folder / "comm")) {
        if (!comm->empty() && comm->back() == '\n') {
            comm->pop_back();
        }
        names.push_back(std::move(*comm));
    }
    if (auto cmdline = read_small_file(folder / "cmdline")) {
        const std::string_view program(cmdline->c_str());
        const auto slash = program.find_last_of("/\\");
        names.emplace_back(slash == std::string_view::npos ? program : program.substr(slash + 1));
    }
    return names;
}

std::uint64_t parse_unsigned(std::string_view digits) {
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && stop == digits.data() + digits.size() ? value : 0;
}

// VmRSS of a `status` text, in MiB; 0 when the process has none (a kernel thread) or it does
// not read.
double working_set_mib(std::string_view status) {
    constexpr std::string_view kKey = "VmRSS:";
    const auto at = status.find(kKey);
    if (at == std::string_view::npos) {
        return 0.0;
    }
    std::string_view rest = status.substr(at + kKey.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    const auto digits_end = std::min(rest.find_first_not_of("0123456789"), rest.size());
    const std::uint64_t kib = parse_unsigned(rest.substr(0, digits_end));
    return static_cast<double>(kib) / 1024.0;
}

std::uint64_t ticks_to_100ns(std::uint64_t ticks, long ticks_per_second) {
    const auto rate = static_cast<std::uint64_t>(ticks_per_second > 0 ? ticks_per_second : 100);
    return ticks / rate * k100nsPerSecond + ticks % rate * k100nsPerSecond / rate;
}

// utime + stime of a `stat` text. The command name may hold blanks and parentheses, so the
// fields are counted from the last closing parenthesis.
std::uint64_t cpu_ticks(std::string_view stat) {
    const auto name_end = stat.rfind(')');
    if (name_end == std::string_view::npos) {
        return 0;
    }
    std::istringstream fields{std::string(stat.substr(name_end + 1))};
    std::string field;
    std::uint64_t total = 0;
    for (std::size_t index = 0; fields >> field && index <= kStimeAfterName; ++index) {
        if (index == kUtimeAfterName || index == kStimeAfterName) {
            total += parse_unsigned(field);
        }
    }
    return total;
}

}  // namespace

bool executable_name_matches(std::string_view file_name, std::string_view wanted) {
    if (ascii_equal_ignoring_case(file_name, wanted)) {
        return true;
    }
    constexpr std::string_view kWindowsEnding = ".exe";
    if (wanted.size() <= kWindowsEnding.size() ||
        !ascii_equal_ignoring_case(wanted.substr(wanted.size() - kWindowsEnding.size()),
                                   kWindowsEnding)) {
        return false;
    }
    return ascii_equal_ignoring_case(file_name,
                                     wanted.substr(0, wanted.size() - kWindowsEnding.size()));
}

ProcProcessProbe::ProcProcessProbe() : ProcProcessProbe("/proc", ::sysconf(_SC_CLK_TCK)) {}

ProcProcessProbe::ProcProcessProbe(fs::path proc_root, long clock_ticks_per_second)
    : proc_root_(std::move(proc_root)), clock_ticks_per_second_(clock_ticks_per_second) {}

std::vector<ProcessInfo> ProcProcessProbe::find_processes(std::string_view executable_name) const {
    std::vector<std::pair<std::uint32_t, fs::path>> candidates;
    std::error_code error;
    for (fs::directory_iterator it(proc_root_, error), end; !error && it != end;
         it.increment(error)) {
        if (auto pid = pid_of(it->path())) {
            candidates.emplace_back(*pid, it->path());
        }
    }
    // /proc lists by process id already; sorting keeps that order for any folder.
    std::ranges::sort(candidates);

    std::vector<ProcessInfo> found;
    for (const auto& [pid, folder] : candidates) {
        const auto names = process_names(folder);
        if (std::ranges::none_of(names, [&](const std::string& name) {
                return executable_name_matches(name, executable_name);
            })) {
            continue;
        }
        // A process that ended since the listing has no `stat` any more: leave it out.
        auto stat = read_small_file(folder / "stat");
        if (!stat) {
            continue;
        }
        const auto status = read_small_file(folder / "status");
        found.push_back(ProcessInfo{
            .working_set_mib = status ? working_set_mib(*status) : 0.0,
            .pid = pid,
            .cpu_time_100ns = ticks_to_100ns(cpu_ticks(*stat), clock_ticks_per_second_),
        });
    }
    return found;
}

unsigned ProcProcessProbe::processor_count() const {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

}  // namespace torlu::platform
