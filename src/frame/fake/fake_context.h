#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "frame/fake/recording_event_shell.h"
#include "context/app_state.h"
#include "context/context.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/temp_dir.h"
#include "store/database.h"

namespace torlu {

// What tells one fake context from another.
struct FakeContextSetup {
    std::string_view folder_prefix;
    std::string computer_name;
    std::int64_t now = 0;
    // Empty: a fresh database inside the temporary folder.
    std::filesystem::path database_file = {};
};

// A complete Context over fakes: a fresh data folder (LOCALAPPDATA) in a temporary folder, the
// database file ORVANE_TORLU_DB names, a pinned clock, and a shell, opener and clipboard that
// only record. Each one has its own Database, so its schema set-up runs like a fresh process's.
struct FakeContext {
    explicit FakeContext(const FakeContextSetup& setup);
    FakeContext(const FakeContext&) = delete;
    FakeContext& operator=(const FakeContext&) = delete;

    platform::TempDir dir;
    platform::FakeEnvironment env;
    platform::FakeClock clock;
    store::Database database{env};
    AppState state{clock.now_monotonic()};
    RecordingEventShell shell;
    platform::RecordingOpener opener;
    platform::RecordingClipboard clipboard;
    Context context{env, clock, database, state, shell, opener, clipboard};
};

}  // namespace torlu
