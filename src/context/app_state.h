#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "context/change_waits.h"
#include "context/poisonable_mutex.h"
#include "context/shell.h"
#include "records/collector_state.h"

namespace torlu {

// The last CPU sample of the collector process, kept between health reports.
struct CollectorSample {
    std::chrono::steady_clock::time_point sampled_at;
    std::uint64_t cpu_time_100ns = 0;
    double cpu_pct = 0.011;
    std::uint32_t pid = 0;
};

// A change of the collector's state that reached the policy file alone, the database not opening:
// the state, and the pause it carried (-1, 0 or the end of a timed pause), which the file has no
// place for.
struct CollectorStateOwed {
    CollectorState state = CollectorState::live;
    std::int64_t paused_until = 0;
    bool operator==(const CollectorStateOwed&) const = default;
};

// The one piece of shared application state. No code path holds two of these at once; the
// database is written while `policy_lock` is held only by a change that goes with the policy,
// whose transaction commits once the file is saved.
struct AppState {
    explicit AppState(std::chrono::steady_clock::time_point now)
        : collector_sample(CollectorSample{.sampled_at = now}) {}

    // The one value changed field by field under its lock: a holder that fails poisons it. Every
    // other lock here guards no data or a value only ever replaced whole, and stays usable.
    PoisonableMutex<CollectorSample> collector_sample;
    PoisonableMutex<std::shared_ptr<MenuItemHandle>, IfHolderFails::stay_usable> tray_status_item;
    // Serialises every read-modify-write of the collector policy file. The file is replaced whole
    // or left as it was, so a change that fails inside (memory running short) leaves the next one
    // free to go.
    PoisonableMutex<std::monostate, IfHolderFails::stay_usable> policy_lock;
    // Set once the application is quitting: a change that waits for another process's hold (of
    // the policy file's lock or of the database) gives up at once, changing nothing, so quit is
    // never held up by a wait.
    std::atomic<bool> shutting_down{false};
    // What the changes waited for other processes, and which change is in its turn: a change's
    // wait for a hold is bounded from its asking, less what the changes before it waited for the
    // same hold meanwhile.
    ChangeWaits change_waits{shutting_down};
    // How many of this process's holders of the cloud credential lock keep it for a while, yet
    // for a bounded time: a token exchange through its network request, a logout through its turn
    // among the changes. A logout waits for them to end rather than give up after its own bound.
    std::atomic<int> credentials_held_here{0};
    // Why the database cannot be opened (the opener's text, with the path); empty while it opens.
    // The tray's tooltip shows it in place of the collector state's text.
    PoisonableMutex<std::string, IfHolderFails::stay_usable> database_problem;
    // Whether the settings row's pause and the `sync_state` key may have parted from the policy
    // file (a change of the collector's state that the database missed or refused, a process
    // killed between the two): the next check that finds the database open brings them in line
    // with the file. Unsure until the first such check.
    std::atomic<bool> collector_rows_unsure{true};
    // The last change of the collector's state that the rows missed, until they follow the file:
    // they then take its pause, so a timed pause keeps its end, and a policy file made anew
    // meanwhile carries its state. Lost at quit: after a restart the rows follow the file alone.
    PoisonableMutex<std::optional<CollectorStateOwed>, IfHolderFails::stay_usable>
        collector_state_owed;
    // When a page last asked whether the database opens; hidden pages stop asking.
    PoisonableMutex<std::optional<std::chrono::steady_clock::time_point>,
                    IfHolderFails::stay_usable>
        database_asked_at;
    // What went wrong with the last browser sign-in, or with cloud sync following the account,
    // until the user closes it on the main page or it is settled.
    PoisonableMutex<std::optional<std::string>, IfHolderFails::stay_usable> sign_in_failure;
    // Why the last tray menu action was refused, until the main page takes it.
    PoisonableMutex<std::optional<std::string>, IfHolderFails::stay_usable> tray_action_refusal;
    // When the tray popover last hid itself (Escape, or its window losing the focus).
    PoisonableMutex<std::optional<std::chrono::steady_clock::time_point>,
                    IfHolderFails::stay_usable>
        popover_dismissed_at;
};

}  // namespace torlu
