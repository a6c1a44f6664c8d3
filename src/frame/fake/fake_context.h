#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "context/app_state.h"
#include "context/context.h"
#include "frame/fake/recording_event_shell.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/isolated_sealer.h"
#include "platform/fake/loopback_only_http_client.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/temp_dir.h"
#include "platform/system_services.h"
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
// only record. Cloud calls go out for real but to loopback addresses only (a test names its fake
// service in ORVANE_CLOUD_SYNC_URL), and seal without touching the user's key stores (under a key
// kept in a keyring in memory where the system's sealer keeps one), so no test touches the
// network, the user's keyring or home. Each one has its own Database, so its schema
// set-up runs like a fresh process's.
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
    std::unique_ptr<platform::HttpClientFactory> system_http =
        platform::make_system_http_client_factory();
    platform::LoopbackOnlyHttpClientFactory http{*system_http};
    std::unique_ptr<platform::RandomSource> system_random = platform::make_system_random_source();
    platform::RandomSource& random = *system_random;
    std::unique_ptr<platform::Sealer> isolated_sealer = platform::make_isolated_sealer(random);
    platform::Sealer& sealer = *isolated_sealer;
    platform::CloudPlatform cloud{http, sealer, random};
    Context context = make_context();

  private:
    Context make_context() {
        Context made{env, clock, database, state, shell, opener, clipboard};
        made.cloud = &cloud;
        return made;
    }
};

}  // namespace torlu
