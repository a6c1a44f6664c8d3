/*
 * Keeps the database's two copies of the collector's state, the settings row's pause and the
 * `sync_state` key, in step with the state the policy file holds. `write_collector_rows` writes
 * both for a change inside the caller's transaction, and `collector_state_in_rows` reads them back
 * into one state. `align_collector_rows` looks at the file, works out through `rows_to_mend` what
 * disagrees, and only then begins a `DatabaseStep`. It then reads the file again, mends, commits
 * and forgets the owed change. Every helper passes the store's error text through unchanged.
 */
#include "privacy/collector_rows.h"

#include "policy/policy_file.h"
#include "privacy/owed_collector_state.h"
#include "store/database_step.h"

namespace torlu::privacy {
namespace {

// The settings live in the single row with id 1; where that row is missing, the WHERE clause
// matches nothing.
constexpr std::string_view kUpdatePausedUntil =
    "UPDATE user_settings SET capture_paused_until = ?1, updated_at = ?2 WHERE id = 1";
// The upsert makes the key on its first write and replaces its value after that.
constexpr std::string_view kUpsertCollectorState =
    "INSERT INTO sync_state (key, value) VALUES ('collector_state', ?1) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kSelectPausedUntil =
    "SELECT capture_paused_until FROM user_settings WHERE id = 1";
constexpr std::string_view kSelectCollectorState =
    "SELECT value FROM sync_state WHERE key = 'collector_state'";

std::expected<void, std::string> update_paused_until(store::Connection& connection,
                                                     std::int64_t paused_until, std::int64_t now) {
    auto statement = connection.prepare(kUpdatePausedUntil);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // The placeholders are 1-based and match ?1 and ?2. A failed bind already has this function's
    // result type, so it is returned as it is.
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
    // This stores the state's text form, the same text that `rows_to_mend` and
    // `collector_state_in_rows` compare against.
    if (auto bound = statement->bind(1, collector_state_text(state)); !bound) {
        return bound;
    }
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

// What `read` makes of the query's first row, or nothing when it has none.
template <typename Value, typename Read>
store::DbResult<std::optional<Value>> read_one(store::Connection& connection,
                                               std::string_view query, Read read) {
    auto statement = connection.prepare(query);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    return store::read_first_row(*statement, read);
}

// What the rows need to say the file's state.
struct RowsToMend {
    std::optional<std::int64_t> paused_until;
    bool sync_state = false;
    // Whether at least one row needs writing. `align_collector_rows` uses it to skip the
    // transaction, and `align_collector_rows_on` returns it as its answer.
    bool any() const { return paused_until.has_value() || sync_state; }
};

// A pause of -1 runs until resumed, and an end strictly after `now` still runs. A pause of 0 or a
// past end does not; for example, 100 at now 100 has run out.
bool pause_runs(std::int64_t paused_until, std::int64_t now) {
    return paused_until == -1 || paused_until > now;
}

// The pause the rows are to hold under "paused": the one the change the rows missed carried,
// else the one they hold, a pause of 0 becoming -1 (until resumed).
std::int64_t pause_under_paused(std::int64_t paused_until,
                                const std::optional<CollectorStateOwed>& owed) {
    // An owed paused change with a pause of 0 carries no end of its own, so the stored pause is
    // used instead.
    if (owed && owed->state == CollectorState::paused && owed->paused_until != 0) {
        return owed->paused_until;
    }
    // Stored 0 becomes -1, and stored 500 stays 500 even once that time has passed.
    return paused_until == 0 ? -1 : paused_until;
}

std::optional<std::int64_t> mended_pause(std::int64_t paused_until, CollectorState state,
                                         std::int64_t now,
                                         const std::optional<CollectorStateOwed>& owed) {
    // Under paused, the result is none when the wanted pause already matches, so nothing is
    // written. For example, stored 0 with no owed change wants -1, and -1 is returned.
    if (state == CollectorState::paused) {
        const std::int64_t wanted = pause_under_paused(paused_until, owed);
        return wanted == paused_until ? std::nullopt : std::optional<std::int64_t>(wanted);
    }
    // Under live or shield, a running pause is cleared to 0; a pause of 0 or one that has run out
    // is left alone.
    if (pause_runs(paused_until, now)) {
        return 0;
    }
    return std::nullopt;
}

// The rows as they stand: the settings row's pause (none without the row) and the key's text
// (none without the key).
struct StoredRows {
    std::optional<std::int64_t> paused_until;
    std::optional<std::string> state_text;
};

std::expected<StoredRows, std::string> read_rows(store::Connection& connection) {
    auto paused_until =
        read_one<std::int64_t>(connection, kSelectPausedUntil,
                               [](const store::Statement& row) { return row.column_int64(0); });
    if (!paused_until) {
        return std::unexpected(paused_until.error());
    }
    auto stored_state =
        read_one<std::string>(connection, kSelectCollectorState,
                              [](const store::Statement& row) { return row.column_text(0); });
    if (!stored_state) {
        return std::unexpected(stored_state.error());
    }
    // `paused_until` is none when the settings row is missing, and `state_text` is none when the
    // key is missing.
    return StoredRows{.paused_until = *paused_until, .state_text = std::move(*stored_state)};
}

std::expected<RowsToMend, std::string> rows_to_mend(store::Connection& connection,
                                                    CollectorState state, std::int64_t now,
                                                    const std::optional<CollectorStateOwed>& owed) {
    auto stored = read_rows(connection);
    if (!stored) {
        return std::unexpected(stored.error());
    }
    RowsToMend mend;
    // A missing settings row has no pause to mend.
    if (stored->paused_until) {
        mend.paused_until = mended_pause(*stored->paused_until, state, now, owed);
    }
    // A missing key is compared as the text of live, so under live it needs no write. For example,
    // no key with the state shield compares live against shield and marks the key for writing.
    mend.sync_state =
        stored->state_text.value_or(std::string(collector_state_text(CollectorState::live))) !=
        collector_state_text(state);
    return mend;
}

// The state the file holds, when it holds one of its own.
std::optional<CollectorState> state_in_file(const platform::Environment& env) {
    const auto policy = policy::load_stored_policy(env);
    if (!policy) {
        return std::nullopt;
    }
    // Text that `collector_state_named` does not recognise gives none, so such a file counts as
    // holding no state of its own.
    return collector_state_named(policy->collector_state.text());
}

}  // namespace

std::expected<void, std::string> write_collector_rows(store::Connection& connection,
                                                      CollectorState state,
                                                      std::int64_t paused_until, std::int64_t now) {
    if (auto updated = update_paused_until(connection, paused_until, now); !updated) {
        return updated;
    }
    return upsert_sync_state(connection, state);
}

std::expected<CollectorState, std::string> collector_state_in_rows(store::Connection& connection,
                                                                   std::int64_t now) {
    auto stored = read_rows(connection);
    if (!stored) {
        return std::unexpected(stored.error());
    }
    // A key naming paused or shield wins outright. A key saying live, a missing key or
    // unrecognised text falls through to the pause check.
    const auto named = collector_state_named(stored->state_text.value_or(""));
    if (named && named != CollectorState::live) {
        return *named;
    }
    // A pause that runs is the user's whatever the key says.
    if (stored->paused_until && pause_runs(*stored->paused_until, now)) {
        return CollectorState::paused;
    }
    return CollectorState::live;
}

std::expected<bool, std::string> align_collector_rows_on(
    store::Connection& connection, CollectorState state, std::int64_t now,
    const std::optional<CollectorStateOwed>& owed) {
    // Only the writes found needed are made, in the order pause first, then key.
    auto mend = rows_to_mend(connection, state, now, owed);
    if (!mend) {
        return std::unexpected(mend.error());
    }
    if (mend->paused_until) {
        if (auto updated = update_paused_until(connection, *mend->paused_until, now); !updated) {
            return std::unexpected(updated.error());
        }
    }
    if (mend->sync_state) {
        if (auto upserted = upsert_sync_state(connection, state); !upserted) {
            return std::unexpected(upserted.error());
        }
    }
    // A write that fails returns its error before this point, and the transaction belongs to the
    // caller to roll back.
    return mend->any();
}

std::expected<std::optional<CollectorState>, std::string> align_collector_rows(
    AppState& app, const platform::Environment& env, const platform::Clock& clock,
    store::Database& database) {
    // Where the file gives no state, the rows are left as they are and the owed change is kept.
    const auto looked = state_in_file(env);
    if (!looked) {
        return std::nullopt;
    }
    const auto owed = owed_collector_state(app);
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto mend = rows_to_mend(*connection, *looked, clock.now_unix(), owed);
    if (!mend) {
        return std::unexpected(mend.error());
    }
    // The rows already agree: no transaction is begun, and the owed change counts as settled.
    if (!mend->any()) {
        forget_owed_collector_state(app, owed);
        return std::nullopt;
    }
    // The connection moves into the step, so every read and write after this point goes through
    // `(*step)->connection()`.
    auto step = store::DatabaseStep::begin(std::move(*connection), database.database_path());
    if (!step) {
        return std::unexpected(step.error());
    }
    // Read again under the write lock: a change that saved its file since has committed its rows
    // by now, or commits them after these.
    const auto state = state_in_file(env);
    // If the file gave no state on this second look, the function returns without committing, and
    // the owed change is kept.
    if (!state) {
        return std::nullopt;
    }
    // What disagrees is worked out again from the second look, since the first answer may be
    // stale.
    auto aligned = align_collector_rows_on((*step)->connection(), *state, clock.now_unix(), owed);
    if (!aligned) {
        return std::unexpected(aligned.error());
    }
    if (auto committed = (*step)->commit(); !committed) {
        return std::unexpected(committed.error());
    }
    // The owed change is forgotten only after the commit succeeds, so a failed commit leaves it
    // for the next alignment.
    forget_owed_collector_state(app, owed);
    // The file's state is answered only where the second look actually wrote something.
    return *aligned ? std::optional<CollectorState>(*state) : std::nullopt;
}

}  // namespace torlu::privacy
