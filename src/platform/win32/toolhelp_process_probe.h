#pragma once

#include "platform/process_probe.h"

namespace torlu::platform {

// The process probe over a Toolhelp snapshot: the name from the snapshot entry, the working set
// from GetProcessMemoryInfo, the CPU time from GetProcessTimes.
class ToolhelpProcessProbe final : public ProcessProbe {
  public:
    std::vector<ProcessInfo> find_processes(std::string_view executable_name) const override;
    unsigned processor_count() const override;
};

}  // namespace torlu::platform
