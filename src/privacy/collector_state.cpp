#include "privacy/collector_state.h"

#include <limits>
#include <optional>

#include "policy/policy_file.h"
#include "records/json.h"
#include "records/text.h"
#include "store/database.h"
#include "store/database_step.h"

namespace torlu::privacy {
namespace {

constexpr std::string_view kTrayId = "torlu-tray";
constexpr std::int64_t kSecondsPerMinute = 60;

constexpr std::string_view kUpdatePausedUntil =
    "UPDATE user_settings SET capture_paused_until = ?1, updated_at = ?2 WHERE id = 1";
constexpr std::string_view kUpsertCollectorState =
    "INSERT INTO sync_state (key, value) VALUES ('collector_state', ?1) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

std::expected<void, std::string> update_paused_until(store::Connection& connection,
                                                     std::int64_t paused_until, std::int64_t now) {
    auto statement = connection.prepare(kUpdatePausedUntil);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto bound = statement->bind(1, paused_until); !bound) {
        return bound;
    }
    if (auto bound = statement->bind(2, now); !bound) {
        return bound;
    }
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

// The collector reads its state from this key as well as from the policy file.
std::expected<void, std::string> upsert_sync_state(store::Connection& connection,
                                                   CollectorState state) {
    auto statement = connection.prepare(kUpsertCollectorState);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto bound = statement->bind(1, collector_state_text(state)); !bound) {
        return bound;
    }
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

void announce_state(Context& context, CollectorState state, std::int64_t paused_until,
                    TrayIconLookup icons) {
    update_tray_status(context, state, icons);
    const std::string text(collector_state_text(state));
    (void)context.shell.emit("torlu://collector-state", Json(text));
    (void)context.shell.emit("torlu-state-changed",
                             Json{{"pausedUntil", paused_until}, {"state", text}});
}

// The policy file, the settings row's pause and the `sync_state` key change together or not at
// all: the rows in a transaction that commits only once the file is saved. A refusal of any of
// them leaves all three as they were, and the tray and the pages hear only of a change made.
std::expected<void, std::string> store_collector_state(Context& context, CollectorState state,
                                                       std::int64_t paused_until,
                                                       TrayIconLookup icons) {
    auto saved = policy::change_policy_with_step(
        context.state, context.env, [&](policy::PolicyFile& file) -> policy::StepResult {
            file.collector_state = state;
            return collector_state_step(context, state, paused_until);
        });
    if (!saved) {
        return std::unexpected(saved.error());
    }
    announce_state(context, state, paused_until, icons);
    return {};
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
                                        std::int64_t paused_until) {
    auto connection = context.database.open();
    if (!connection) {
        // An unreachable database is no reason to keep the collector recording: the policy file
        // alone carries the state, and is what the collector reads first.
        return nullptr;
    }
    auto step = store::DatabaseStep::begin(std::move(*connection));
    if (!step) {
        return std::unexpected(step.error());
    }
    store::Connection& rows = (*step)->connection();
    if (auto updated = update_paused_until(rows, paused_until, context.clock.now_unix());
        !updated) {
        return std::unexpected(updated.error());
    }
    if (auto upserted = upsert_sync_state(rows, state); !upserted) {
        return std::unexpected(upserted.error());
    }
    return std::move(*step);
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
