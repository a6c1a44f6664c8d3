#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite.h"

namespace torlu::store {

// The four stored texts of a thread that its recovery text is made of (the stored title, not
// the display title).
struct ThreadContextRow {
    std::string title;
    std::string root_goal;
    std::string drift_notes;
    std::string location_uris;
};

// Fails with the store's text: "Query returned no rows" for an id no row has, a column error
// for a NULL.
DbResult<ThreadContextRow> read_thread_context_row(Connection& connection,
                                                   const std::string& thread_id);

// "" without a snapshot, else " (" + id + ")".
std::string snapshot_label(const std::optional<std::string>& snapshot_id);

// Four lines: the title with the snapshot label, the root goal, the drift notes and every
// location.
std::string recovery_text(const std::string& title, const std::string& root_goal,
                          const std::string& drift_notes, const std::vector<std::string>& locations,
                          const std::string& label);

// Web addresses are handed over untested; a path must name an existing file or folder, and a
// path whose attributes cannot be read counts as missing. A NUL byte would cut the path short
// at the system call and test another file than the one handed over. A location that holds the
// collector's redaction marker lost the part that named it (`https://[REDACTED_SECRET]/login`):
// the browser would take it and show an error page, so it counts as missing too. Only what
// passes goes to the opener, so only what could open can count as reopened.
bool is_reachable_location(std::string_view location);

// Joins texts with ", ".
std::string join_locations(const std::vector<std::string>& locations);

}  // namespace torlu::store
