#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/child_process.h"

// The headless runner started under `ulimit -v`, for the tests of what it answers when memory is
// short.
namespace torlu::testing {

struct LimitedInvoke {
    int exit_code = -1;  // -1 where it was ended by a signal
    std::string out;
    std::string err;
};

// Runs the runner's `command` with `args` under a limit of `limit_kib` on its address space, with
// its data folder and database under `dir` (as "appdata" and "db/torlu.db").
inline LimitedInvoke invoke_under_memory_limit(const std::filesystem::path& dir,
                                               std::size_t limit_kib, const std::string& command,
                                               const std::string& args) {
    const std::vector<std::string> argv = {
        "/bin/sh",
        "-c",
        "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\" \"$@\"",
        TORLU_INVOKE_PATH,
        command,
        args};
    const std::vector<std::string> environment = {
        "LOCALAPPDATA=" + (dir / "appdata").string(),
        "ORVANE_TORLU_DB=" + (dir / "db" / "torlu.db").string()};
    LimitedInvoke run;
    run.exit_code = run_child_process(argv, environment, dir / "out", dir / "err");
    run.out = platform::read_file(dir / "out").value_or("");
    run.err = platform::read_file(dir / "err").value_or("");
    return run;
}

// The lowest limit, from 32 MiB up to 1 GiB in steps of 4 MiB, at which the runner gets as far as
// answering `command`.
inline std::optional<std::size_t> lowest_answering_limit(const std::filesystem::path& dir,
                                                         const std::string& command,
                                                         const std::string& args) {
    constexpr std::size_t kStepKiB = 4 * 1024;
    for (std::size_t limit = 32 * 1024; limit <= 1024 * 1024; limit += kStepKiB) {
        if (!invoke_under_memory_limit(dir, limit, command, args).out.empty()) {
            return limit;
        }
    }
    return std::nullopt;
}

}  // namespace torlu::testing
