#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "context/context.h"
#include "policy/policy_file.h"
#include "records/collector_state.h"

namespace torlu::privacy {

// The PNG bytes of the tray icon for a collector state. The icons are embedded in the program's
// frame, which this library cannot depend on, so callers hand the lookup in. An empty span
// leaves the icon as it is.
using TrayIconLookup = std::span<const unsigned char> (*)(CollectorState state);

// What the tray shows for a collector state.
struct TrayStatusTexts {
    std::string_view status;
    std::string_view tooltip;
};
TrayStatusTexts tray_status_texts(CollectorState state);

// The tray's tooltip while the database cannot be opened; `error` names the reason and the path.
std::string database_unavailable_tooltip(std::string_view error);

// The tooltip for `state`, unless the database cannot be opened: then that, whatever the state,
// since every page merely looks empty without it.
std::string tray_tooltip(Context& context, CollectorState state);

// Paused-until value for a pause of `minutes`: -1 (until resumed) for a negative count, 0 (not
// paused) for zero, else the end of the pause. A pause too long to represent saturates to the
// largest time, which still reads as paused.
std::int64_t paused_until_for_minutes(std::int64_t now, std::int64_t minutes);

// Pauses capture for `minutes` (negative: until resumed; zero: resume): the policy file with the
// settings row and the `sync_state` key, all or nothing, then the tray and the pages. Where the
// database does not open, the file and the tray change and the answer is `saved_in_policy_only`.
// Once saved, memory that runs short for the tray or the pages is answered "Capture is paused,
// but not enough memory was left to show it" (or live, or the Private Shield on).
std::expected<void, std::string> set_capture_paused(Context& context, std::int64_t minutes,
                                                    TrayIconLookup icons);

// Chooses "live", "paused" or "shield" (any letter case); "paused" pauses until resumed.
std::expected<void, std::string> set_collector_state(Context& context, std::string_view state,
                                                     TrayIconLookup icons);

// The shared switch behind `set_collector_state`: as `set_capture_paused`, with the pause time
// the state carries (`paused_until_for_state`).
std::expected<void, std::string> apply_collector_state(Context& context, CollectorState state,
                                                       TrayIconLookup icons);

// -1 (until resumed) for "paused", else 0.
std::int64_t paused_until_for_state(CollectorState state);

// The database's part of a change of the collector state within a policy change of the caller's
// own: the settings row's pause and the `sync_state` key, made in a transaction that commits
// with the file; a refusal names the database and says the change was not made. None when the
// database does not open, whose reason goes to `unopened`: the file alone then carries the state.
// An open that fails once the application quits (its wait for the database given up) refuses the
// change instead (kNotMadeAtQuit), so the file stays as it was too.
policy::StepResult collector_state_step(Context& context, CollectorState state,
                                        std::int64_t paused_until,
                                        std::optional<std::string>& unopened);

// The answer to a change of state that only the policy file took, the database not opening for
// `unopened`: what was saved where, and that the database follows when it opens.
std::string saved_in_policy_only(Context& context, CollectorState state, std::string_view unopened);

// Tells the tray and the pages of a state the policy file and the rows now hold.
void announce_collector_state(Context& context, CollectorState state, TrayIconLookup icons);

// Relabels the tray's status item and sets the tray icon and tooltip for `state`. Never fails.
void update_tray_status(Context& context, CollectorState state, TrayIconLookup icons);

}  // namespace torlu::privacy
