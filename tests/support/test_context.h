#pragma once

#include <memory>

#include "frame/state/context.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "store/database.h"
#include "support/recording_shell.h"
#include "support/temp_dir.h"

namespace torlu::testing {

// A complete Context over fakes: a fresh data folder (LOCALAPPDATA) and database in a temporary
// folder, a pinned clock, a recording shell, opener and clipboard. Each fixture has its own
// Database, so its schema set-up runs like a fresh process's.
struct TestContext {
    TestContext() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", (dir / "db" / "torlu.db").string());
        env.set("COMPUTERNAME", "TEST-PC");
    }

    TempDir dir;
    platform::FakeEnvironment env;
    platform::FakeClock clock{1'700'000'000};
    store::Database database{env};
    AppState state{clock.now_monotonic()};
    RecordingEventShell shell;
    platform::RecordingOpener opener;
    platform::RecordingClipboard clipboard;
    Context context{env, clock, database, state, shell, opener, clipboard};
};

}  // namespace torlu::testing
