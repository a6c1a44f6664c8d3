#include "privacy/collector_state.h"

#include <limits>
#include <optional>

#include "policy/policy_file.h"
#include "records/json.h"
#include "records/text.h"
#include "store/database.h"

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

// The collector reads its state from this row as well as from the policy file; a failed write
// here is not worth failing the switch for, so the result is dropped by every caller.
void upsert_sync_state(store::Connection& connection, CollectorState state) {
    auto statement = connection.prepare(kUpsertCollectorState);
    if (!statement || !statement->bind(1, collector_state_text(state))) {
        return;
    }
    (void)statement->run();
}

std::expected<void, std::string> store_policy_state(Context& context, CollectorState state) {
    auto saved = policy::change_policy(context.state, context.env, [&](policy::PolicyFile& file) {
        file.collector_state = state;
    });
    if (!saved) {
        return std::unexpected(saved.error());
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

std::expected<void, std::string> set_capture_paused(Context& context, std::int64_t minutes,
                                                    TrayIconLookup icons) {
    const std::int64_t now = context.clock.now_unix();
    const std::int64_t paused_until = paused_until_for_minutes(now, minutes);
    const CollectorState state = paused_until == 0 ? CollectorState::live : CollectorState::paused;

    // The row changes under the policy's locks, once the file is taken: a policy that another
    // writer keeps locked, or that cannot be taken, refuses the pause before the settings row
    // says the collector is paused. An unreachable database is no reason to keep the collector
    // recording: the policy file carries the pause.
    auto saved = policy::change_policy_with_step(
        context.state, context.env,
        [&](policy::PolicyFile& file) -> std::expected<void, std::string> {
            if (auto connection = context.database.open()) {
                if (auto updated = update_paused_until(*connection, paused_until, now); !updated) {
                    return updated;
                }
                upsert_sync_state(*connection, state);
            }
            file.collector_state = state;
            return {};
        });
    if (!saved) {
        return std::unexpected(saved.error());
    }
    announce_state(context, state, paused_until, icons);
    return {};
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
    if (auto stored = store_policy_state(context, state); !stored) {
        return stored;
    }
    follow_stored_collector_state(context, state, icons);
    return {};
}

void follow_stored_collector_state(Context& context, CollectorState state, TrayIconLookup icons) {
    const std::int64_t paused_until = state == CollectorState::paused ? -1 : 0;
    if (auto connection = context.database.open()) {
        (void)update_paused_until(*connection, paused_until, context.clock.now_unix());
        upsert_sync_state(*connection, state);
    }
    announce_state(context, state, paused_until, icons);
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
