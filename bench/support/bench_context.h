#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frame/state/app_state.h"
#include "frame/state/context.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "store/database.h"
#include "support/bench_database.h"

namespace torlu::bench {

// A fresh folder under the system's temporary folder, removed with everything in it.
class BenchTempDir {
  public:
    BenchTempDir();
    BenchTempDir(const BenchTempDir&) = delete;
    BenchTempDir& operator=(const BenchTempDir&) = delete;
    ~BenchTempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

  private:
    std::filesystem::path path_;
};

// A shell without windows or tray that keeps what is emitted, so emitting costs what it costs
// the core and nothing more.
class RecordingBenchShell : public Shell {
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

// A complete Context over a given database file: ORVANE_TORLU_DB points at it, the data folder
// (LOCALAPPDATA) is a fresh temporary folder, the clock is pinned to the fixture's "now", and the
// shell, opener and clipboard only record. Benchmarks that change data build it over a copy
// (copy_database), never over the shared file.
struct BenchContext {
    explicit BenchContext(const std::filesystem::path& database_file);

    BenchTempDir dir;
    platform::FakeEnvironment env;
    platform::FakeClock clock{kBenchNow};
    store::Database database{env};
    AppState state{clock.now_monotonic()};
    RecordingBenchShell shell;
    platform::RecordingOpener opener;
    platform::RecordingClipboard clipboard;
    Context context{env, clock, database, state, shell, opener, clipboard};
};

}  // namespace torlu::bench
