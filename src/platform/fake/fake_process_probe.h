#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/process_probe.h"

namespace torlu::platform {

// A process table the test writes: each process has its executable name and its figures, and
// is listed in the order it was added.
class FakeProcessProbe final : public ProcessProbe {
  public:
    std::vector<ProcessInfo> find_processes(std::string_view executable_name) const override {
        std::vector<ProcessInfo> found;
        for (const auto& [name, info] : processes) {
            if (name == executable_name) {
                found.push_back(info);
            }
        }
        return found;
    }
    unsigned processor_count() const override { return processors; }

    void add(std::string name, ProcessInfo info) { processes.emplace_back(std::move(name), info); }

    std::vector<std::pair<std::string, ProcessInfo>> processes;
    unsigned processors = 1;
};

}  // namespace torlu::platform
