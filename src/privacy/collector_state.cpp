#include "privacy/collector_state.h"

#include <limits>
#include <new>
#include <optional>

#include "platform/path_text.h"
#include "policy/policy_file.h"
#include "privacy/collector_rows.h"
#include "privacy/owed_collector_state.h"
#include "records/json.h"
#include "records/text.h"
#include "store/database.h"
#include "store/database_refusal.h"
#include "store/database_step.h"

namespace torlu::privacy {
namespace {

constexpr std::string_view kTrayId = "torlu-tray";
constexpr std::int64_t kSecondsPerMinute = 60;

void announce_state(Context& context, CollectorState state, std::int64_t paused_until,
                    TrayIconLookup icons) {
    update_tray_status(context, state, icons);
    const std::string text(collector_state_text(state));
    (void)context.shell.emit("torlu://collector-state", Json(text));
    (void)context.shell.emit("torlu-state-changed",
                             Json{{"pausedUntil", paused_until}, {"state", text}});
}

std::string_view state_saved_text(CollectorState state) {
    switch (state) {
        case CollectorState::paused:
            return "Capture is paused";
        case CollectorState::shield:
            return "The Private Shield is on";
        case CollectorState::live:
            break;
    }
    return "Capture is live";
}

// The answer of a change of state that was saved, where memory ran short for telling the tray and
// the pages of it.
std::string state_saved_not_shown(CollectorState state) {
    return std::string(state_saved_text(state)) + ", but not enough memory was left to show it";
}

// The policy file, the settings row's pause and the `sync_state` key change together: the rows in
// a transaction that commits only once the file is saved, and a refusal of any of them leaves all
// three as they were. Where the database does not open at all, the file alone changes, since it
// is what the collector obeys: the tray and the pages hear of the change, the answer says the
// database is behind, and the rows follow the file when it opens again.
std::expected<void, std::string> store_collector_state(Context& context, CollectorState state,
                                                       std::int64_t paused_until,
                                                       TrayIconLookup icons) {
    // Made before the change, while memory is there: once the file is saved, memory that runs
    // short for telling the tray and the pages must not turn the answer into a failure.
    std::string not_shown = state_saved_not_shown(state);
    std::optional<std::string> unopened;
    auto saved = policy::change_policy_with_step(
        context.state, context.env, [&](policy::PolicyFile& file) -> policy::StepResult {
            file.collector_state = state;
            return collector_state_step(context, state, paused_until, unopened);
        });
    if (saved) {
        note_collector_state_change(context.state, state, paused_until, unopened.has_value());
    }
    if (!saved || unopened) {
        // A file that could not be put back after a refused commit keeps the change too.
        context.state.collector_rows_unsure = true;
    }
    if (!saved) {
        return std::unexpected(saved.error());
    }
    try {
        announce_state(context, state, paused_until, icons);
        if (unopened) {
            return std::unexpected(saved_in_policy_only(context, state, *unopened));
        }
        return {};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::move(not_shown));
    }
}

}  // namespace

TrayStatusTexts tray_status_texts(CollectorState state) {
    switch (state) {
        case CollectorState::paused:
            return {"Collector: Paused", "TORLU \u2014 Paused (Standby)"};
        case CollectorState::shield:
            return {"Collector: Private Shield", "TORLU \u2014 Private Shield Active"};
        case CollectorState::live:
            break;
    }
    return {"Collector: Active", "TORLU \u2014 Live \u00B7 Low Impact"};
}

std::int64_t paused_until_for_minutes(std::int64_t now, std::int64_t minutes) {
    if (minutes < 0) {
        return -1;
    }
    if (minutes == 0) {
        return 0;
    }
    constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t start = now < 0 ? 0 : now;
    if (minutes > (kLatest - start) / kSecondsPerMinute) {
        return kLatest;
    }
    return now + kSecondsPerMinute * minutes;
}

policy::StepResult collector_state_step(Context& context, CollectorState state,
                                        std::int64_t paused_until,
                                        std::optional<std::string>& unopened) {
    const auto database_path = context.database.database_path();
    auto connection = context.database.open();
    if (!connection) {
        // A wait for the database given up because the application quits says nothing of whether
        // it opens: the change is not made at all, and the file stays as the rows are.
        if (context.state.change_waits.quitting()) {
            return std::unexpected(std::string(kNotMadeAtQuit));
        }
        // An unreachable database is no reason to keep the collector recording: the policy file
        // alone carries the state, and is what the collector reads first.
        unopened = std::move(connection.error());
        return nullptr;
    }
    auto step = store::DatabaseStep::begin(std::move(*connection), database_path);
    if (!step) {
        return std::unexpected(store::database_refusal(database_path, step.error()));
    }
    if (auto written = write_collector_rows((*step)->connection(), state, paused_until,
                                            context.clock.now_unix());
        !written) {
        return std::unexpected(store::database_refusal(database_path, written.error()));
    }
    return std::move(*step);
}

std::string saved_in_policy_only(Context& context, CollectorState state,
                                 std::string_view unopened) {
    return std::string(state_saved_text(state)) + " in the collector policy file " +
           platform::path_to_utf8(policy::policy_path(context.env)) +
           ", which the collector follows, but " +
           store::database_unopened(context.database.database_path(), unopened) +
           "; the settings there will follow when it opens";
}

std::expected<void, std::string> set_capture_paused(Context& context, std::int64_t minutes,
                                                    TrayIconLookup icons) {
    const std::int64_t paused_until = paused_until_for_minutes(context.clock.now_unix(), minutes);
    const CollectorState state = paused_until == 0 ? CollectorState::live : CollectorState::paused;
    return store_collector_state(context, state, paused_until, icons);
}

std::expected<void, std::string> set_collector_state(Context& context, std::string_view state,
                                                     TrayIconLookup icons) {
    const std::optional<CollectorState> chosen = collector_state_named(text::to_lower(state));
    if (!chosen) {
        return std::unexpected("Invalid collector state: " + std::string(state));
    }
    return apply_collector_state(context, *chosen, icons);
}

std::expected<void, std::string> apply_collector_state(Context& context, CollectorState state,
                                                       TrayIconLookup icons) {
    return store_collector_state(context, state, paused_until_for_state(state), icons);
}

std::int64_t paused_until_for_state(CollectorState state) {
    return state == CollectorState::paused ? -1 : 0;
}

void announce_collector_state(Context& context, CollectorState state, TrayIconLookup icons) {
    announce_state(context, state, paused_until_for_state(state), icons);
}

std::string database_unavailable_tooltip(std::string_view error) {
    return "TORLU \u2014 The database cannot be opened: " + std::string(error);
}

std::string tray_tooltip(Context& context, CollectorState state) {
    if (auto problem = context.state.database_problem.lock(); problem && !(*problem)->empty()) {
        return database_unavailable_tooltip(**problem);
    }
    return std::string(tray_status_texts(state).tooltip);
}

void update_tray_status(Context& context, CollectorState state, TrayIconLookup icons) {
    const TrayStatusTexts texts = tray_status_texts(state);
    if (auto item = context.state.tray_status_item.lock(); item && **item) {
        (void)(**item)->set_text(texts.status);
    }
    TrayHandle* tray = context.shell.tray(kTrayId);
    if (tray == nullptr) {
        return;
    }
    if (icons != nullptr) {
        // An empty image cannot be decoded: the icon stays as it was.
        if (const auto png = icons(state); !png.empty()) {
            (void)tray->set_icon_png(png);
        }
    }
    (void)tray->set_tooltip(tray_tooltip(context, state));
}

}  // namespace torlu::privacy
