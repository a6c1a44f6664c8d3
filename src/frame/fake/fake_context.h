#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "context/app_state.h"
#include "context/context.h"
#include "frame/fake/recording_event_shell.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/loopback_only_http_client.h"
#include "platform/fake/memory_keyring.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/temp_dir.h"
#include "platform/posix/curl_http_client.h"
#include "platform/posix/getrandom_source.h"
#include "platform/posix/keyring_sealer.h"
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
// service in ORVANE_CLOUD_SYNC_URL), and seal under a key kept in a keyring in memory, so no test
// touches the network, the user's keyring or home. Each one has its own Database, so its schema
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
    platform::CurlHttpClientFactory curl;
    platform::LoopbackOnlyHttpClientFactory http{curl};
    platform::GetrandomSource random;
    platform::MemoryKeyring keyring;
    platform::KeyringSealer sealer{keyring, std::nullopt, random};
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
