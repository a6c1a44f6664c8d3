#pragma once

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context/change_turns.h"
#include "frame/commands/dispatch.h"
#include "frame/headless/headless_shell.h"
#include "frame/headless/tray_icon_names.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "records/json.h"
#include "store/database.h"
#include "support/temp_dir.h"

namespace torlu::testing {

// Every entry of the log as compact text, emptying it.
inline std::vector<std::string> take_entries(headless::OperationLog& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.entries()) {
        lines.push_back(to_compact_text(entry));
    }
    log.clear();
    return lines;
}

// A Context over the headless shell as start-up leaves it (three windows, the tray and its
// status item in AppState), a pinned clock and a fresh data folder and database.
struct FrameFixture {
    FrameFixture() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", (dir / "db" / "torlu.db").string());
        env.set("COMPUTERNAME", "TEST-PC");
        if (auto item = state.tray_status_item.lock()) {
            **item = shell.status_item();
        }
    }

    // Every window, tray, event and exit entry recorded since the last call, as compact text.
    std::vector<std::string> take_log() {
        entry_threads.clear();
        return take_entries(log);
    }

    // Returns once every change asked for without a wait so far (the tray's) is done, by taking a
    // turn behind them; false where no turn was given.
    bool wait_for_queued_changes() {
        return run_in_turn(context.changes, [] {}).has_value();
    }

    // Dispatches one command and waits for its answer (the sign-in commands answer from a
    // worker). Counts the answers so a test can see each call answered exactly once.
    std::optional<CommandAnswer> invoke(const std::string& name, OrderedJson args,
                                        const std::string& window = "main") {
        std::promise<CommandAnswer> answer;
        auto answered = answer.get_future();
        int* count = &answer_count;
        const bool known = dispatcher.dispatch(Invocation{
            .name = name,
            .args = std::move(args),
            .window_label = window,
            .respond =
                [&answer, count](CommandAnswer value) {
                    ++*count;
                    answer.set_value(std::move(value));
                },
        });
        if (!known) {
            return std::nullopt;
        }
        return answered.get();
    }

    TempDir dir;
    platform::FakeEnvironment env;
    platform::FakeClock clock{1'700'000'000};
    store::Database database{env};
    AppState state{clock.now_monotonic()};
    // The thread of every entry of `log`, in the same order.
    std::vector<std::thread::id> entry_threads;
    headless::OperationLog log{
        [this](const OrderedJson&) { entry_threads.push_back(std::this_thread::get_id()); }};
    headless::HeadlessShell shell{log, &headless::name_tray_icon};
    platform::RecordingOpener opener;
    platform::RecordingClipboard clipboard;
    Context context{env, clock, database, state, shell, opener, clipboard};
    CommandDispatcher dispatcher{context};
    int answer_count = 0;
};

}  // namespace torlu::testing
