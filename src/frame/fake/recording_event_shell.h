#pragma once

#include <string>
#include <utility>
#include <vector>

#include "context/shell.h"
#include "records/json.h"

namespace torlu {

// A shell with no windows or tray that keeps every emitted event and exit request, for bodies
// that only emit; emitting costs what it costs the core and nothing more.
class RecordingEventShell : public Shell {
  public:
    ShellResult emit(std::string_view event, const Json& payload) override {
        events.emplace_back(std::string(event), payload);
        return {};
    }
    ShellWindow* window(std::string_view) override { return nullptr; }
    TrayHandle* tray(std::string_view) override { return nullptr; }
    void exit(int code) override { exit_codes.push_back(code); }

    std::vector<std::pair<std::string, Json>> events;
    std::vector<int> exit_codes;
};

}  // namespace torlu
