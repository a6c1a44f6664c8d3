#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace torlu::platform {

// What the system tells about one running process.
struct ProcessInfo {
    double working_set_mib = 0.0;
    std::uint32_t pid = 0;
    // Kernel plus user time, in 100-nanosecond units (the Windows unit, kept on every system so
    // the CPU share arithmetic does not depend on the platform).
    std::uint64_t cpu_time_100ns = 0;
};

// A look at the running processes. The collector runs outside this program; this is how the
// program sees whether it runs and what it costs, without ever talking to it.
class ProcessProbe {
  public:
    virtual ~ProcessProbe() = default;
    // Every running process of the executable with that file name, in the system's listing
    // order. A process that cannot be examined is left out; a figure the system refuses to give
    // reads as 0.
    virtual std::vector<ProcessInfo> find_processes(std::string_view executable_name) const = 0;
    // Logical processors of the machine, at least 1.
    virtual unsigned processor_count() const = 0;
};

}  // namespace torlu::platform
