#pragma once

#include <span>
#include <string_view>

#include "context/context.h"
#include "frame/commands/arguments.h"
#include "frame/commands/invocation.h"

namespace torlu::commands {

// What one row's arm gets: the context (application, AppState, shell), the argument reader and
// the label of the window whose page made the call.
struct Call {
    Context& context;
    const Arguments& args;
    std::string_view window_label;
};

// Reads the command's arguments, runs its body and turns the outcome into the page's answer.
using Arm = CommandAnswer (*)(const Call& call);

// Where a command's work may run. Qt's windows belong to the UI thread, so the window commands
// run there; everything that reads or writes the database or the policy file, spawns the opener
// or reaches the network runs on a worker. The commands that hand locations to the system opener
// wait for it (seconds, for an opener that keeps running) on workers of their own, so the
// pages' reads never queue behind them. The commands that change something take their turns in
// the changes' lane, one at a time, in the order they arrived.
enum class RunsOn { ui_thread, worker, opener_worker, change_lane };

struct CommandEntry {
    std::string_view name;
    RunsOn runs_on;
    Arm arm;
    // Empty for most commands. The sign-in commands answer this text when their work ends
    // without a result, and run on workers of their own so a slow browser holds up nothing else.
    std::string_view interrupted_text;

    bool runs_in_background() const { return !interrupted_text.empty(); }
};

// Every command, sorted by name.
std::span<const CommandEntry> command_table();

// The entry whose name is exactly `name` (byte for byte), or null.
const CommandEntry* find_command(std::string_view name);

}  // namespace torlu::commands
