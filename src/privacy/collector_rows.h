#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "context/app_state.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "records/collector_state.h"
#include "store/database.h"
#include "store/sqlite.h"

namespace torlu::privacy {

// The database's copy of the collector's state, which the pages and the collector read beside
// the policy file: the settings row's pause (`capture_paused_until`) and the `sync_state` key
// `collector_state`. The policy file is what the collector obeys, so where the two part (a change
// whose database could not be opened, a file that could not be put back after a refused commit,
// a process killed between the file's rename and the rows' commit) the rows follow the file.

// Writes both rows for a change of state, on `connection` and within the caller's transaction.
std::expected<void, std::string> write_collector_rows(store::Connection& connection,
                                                      CollectorState state,
                                                      std::int64_t paused_until, std::int64_t now);

// The collector's state the rows hold, for a policy file made anew: the key's "paused" or
// "shield"; else "paused" while a pause runs (-1, or an end still to come), whatever the key says;
// else live (no rows included).
std::expected<CollectorState, std::string> collector_state_in_rows(store::Connection& connection,
                                                                   std::int64_t now);

// Brings the rows on `connection` in line with `state` as the file holds it, within the caller's
// transaction, changing only what disagrees: the key takes the state's text (a missing key reads
// as live); under "paused" the pause becomes the one of `owed` (the change the rows missed, when
// it paused), else a pause of 0 becomes -1 (until resumed); a pause still running becomes 0
// under any other state. A timed pause that has run out is left as it stands under "paused",
// which is what the pause leaves behind. Answers whether anything was changed.
std::expected<bool, std::string> align_collector_rows_on(
    store::Connection& connection, CollectorState state, std::int64_t now,
    const std::optional<CollectorStateOwed>& owed);

// At start, and whenever the database opens again: brings the rows in line with the state the
// policy file holds, in a transaction of its own that takes the database's write lock before it
// reads the file, so a change under way in another process or thread (whose rows commit after its
// file) is never overtaken. Nothing is done where the file gives no state of its own (missing,
// unreadable, or a text other than the three), and no transaction is begun where the rows agree
// already. The change the rows missed (`AppState::collector_state_owed`) gives the pause, and is
// forgotten once the rows follow the file. Answers the file's state when the rows were changed.
std::expected<std::optional<CollectorState>, std::string> align_collector_rows(
    AppState& app, const platform::Environment& env, const platform::Clock& clock,
    store::Database& database);

}  // namespace torlu::privacy
