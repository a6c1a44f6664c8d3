#pragma once

#include <span>
#include <string_view>

#include "frame/commands/arguments.h"
#include "frame/commands/invocation.h"
#include "context/context.h"

namespace torlu::commands {

// What one arm of the table gets: the context (application, AppState, shell), the argument
// reader and the label of the window whose page made the call.
struct Call {
    Context& context;
    const Arguments& args;
    std::string_view window_label;
};

// Reads the command's arguments, runs its body and turns the outcome into the page's answer.
using Arm = CommandAnswer (*)(const Call& call);

struct CommandEntry {
    std::string_view name;
    Arm arm;
    // Empty for commands that run on the UI thread within the call. The sign-in commands run on
    // a worker and answer this text when their work ends without a result.
    std::string_view interrupted_text;

    bool runs_in_background() const { return !interrupted_text.empty(); }
};

// Every command, sorted by name.
std::span<const CommandEntry> command_table();

// The entry whose name is exactly `name` (byte for byte), or null.
const CommandEntry* find_command(std::string_view name);

}  // namespace torlu::commands
