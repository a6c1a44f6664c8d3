#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/child_process.h"

// The headless runner with one allocation of its command failing: the allocation seam
// (tests/seams/fail_nth_allocation.cpp) loaded into it fails the Nth allocation made off the
// runner's first thread, which is where every command does its work.
namespace torlu::testing {

struct FailingAllocationRun {
    int exit_code = -1;  // -1 where it was ended by a signal
    std::string answer;  // the answer's JSON text, without the line break
    std::string log;     // what the runner logged: events, tray changes, errors
    // How many allocations the command made off the first thread; fewer than N: none failed.
    std::optional<long> allocations;
};

// Runs the runner with `arguments` (the command's name first) and `environment` ("NAME=value"),
// failing allocation `fail_at` (none for 0); the seam's report goes to `report`, the output
// beside it.
inline FailingAllocationRun invoke_failing_allocation(const std::filesystem::path& report,
                                                      long fail_at,
                                                      const std::vector<std::string>& environment,
                                                      const std::vector<std::string>& arguments) {
    std::vector<std::string> seamed = environment;
    seamed.push_back("LD_PRELOAD=" + std::string(TORLU_FAIL_ALLOCATION_LIBRARY));
    seamed.push_back("TORLU_FAIL_ALLOCATION_AT=" + std::to_string(fail_at));
    seamed.push_back("TORLU_ALLOCATION_REPORT=" + report.string());
    std::filesystem::remove(report);
    const std::filesystem::path out = report.parent_path() / "answer";
    const std::filesystem::path err = report.parent_path() / "log";
    FailingAllocationRun run;
    std::vector<std::string> argv = {TORLU_INVOKE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    run.exit_code = run_child_process(argv, seamed, out, err);
    run.answer = platform::read_file(out).value_or("");
    if (run.answer.ends_with('\n')) {
        run.answer.pop_back();
    }
    run.log = platform::read_file(err).value_or("");
    if (const auto counted = platform::read_file(report); counted && !counted->empty()) {
        run.allocations = std::stol(*counted);
    }
    return run;
}

}  // namespace torlu::testing
