#pragma once

#include <filesystem>

#include "platform/process_probe.h"

namespace torlu::platform {

// Whether a process's file name names `wanted`: equal ignoring ASCII letter case, as Windows
// compares executable names, or equal to `wanted` without its ".exe" ending, since a build for
// this system has no such ending.
bool executable_name_matches(std::string_view file_name, std::string_view wanted);

// The process probe over the proc file system: the name from `comm` or the first command-line
// argument, the working set from VmRSS in `status`, the CPU time from `stat`.
class ProcProcessProbe final : public ProcessProbe {
  public:
    ProcProcessProbe();
    // Tests point it at a folder laid out like /proc, with their own clock-tick rate.
    ProcProcessProbe(std::filesystem::path proc_root, long clock_ticks_per_second);

    std::vector<ProcessInfo> find_processes(std::string_view executable_name) const override;
    unsigned processor_count() const override;

  private:
    std::filesystem::path proc_root_;
    long clock_ticks_per_second_;
};

}  // namespace torlu::platform
