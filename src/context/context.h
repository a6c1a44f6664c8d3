#pragma once

#include "context/app_state.h"
#include "context/change_turns.h"
#include "context/shell.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/cloud_platform.h"
#include "platform/environment.h"
#include "platform/opener.h"
#include "platform/process_probe.h"

namespace torlu::store {
class Database;
}

namespace torlu {

// Everything a command body may reach, handed down explicitly instead of living in globals.
// Built once by the program (or the headless runner, or a test) and outliving every command.
struct Context {
    const platform::Environment& env;
    const platform::Clock& clock;
    store::Database& database;
    AppState& state;
    Shell& shell;
    platform::Opener& opener;
    platform::Clipboard& clipboard;
    // The look at running processes for the collector's health; null means no probe, which
    // reads as "no collector runs" (the headless runner and tests).
    platform::ProcessProbe* process_probe = nullptr;
    // HTTP, sealing and random bytes for the cloud account; null means the cloud is out of
    // reach (every cloud operation then fails as if no client could be built).
    platform::CloudPlatform* cloud = nullptr;
    // Where the changes take their turns; null runs each at once (see change_turns.h).
    ChangeTurns* changes = nullptr;
};

}  // namespace torlu
