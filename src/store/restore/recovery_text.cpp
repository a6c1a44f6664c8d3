/*
 * Supplies what a restore is built from: is_reachable_location decides what may go to the opener,
 * read_thread_context_row fetches one thread's four stored texts, and snapshot_label,
 * join_locations and recovery_text assemble the clipboard text from them.
 */
#include "store/restore/recovery_text.h"

#include <filesystem>

#include "platform/path_text.h"
#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"

namespace torlu::store {

bool is_reachable_location(std::string_view location) {
    // Tested before the web-address check, so a web address holding the marker is refused too.
    if (location.find(kRedactionMarker) != std::string_view::npos) {
        return false;
    }
    // Only these lower-case prefixes count as web addresses; anything else is tested as a path.
    if (location.starts_with("http://") || location.starts_with("https://")) {
        return true;
    }
    if (location.find('\0') != std::string_view::npos) {
        return false;
    }
    std::error_code error;
    // With an error_code the check throws nothing; a path whose status cannot be read counts as
    // missing.
    return std::filesystem::exists(platform::path_from_utf8(location), error) && !error;
}

DbResult<ThreadContextRow> read_thread_context_row(Connection& connection,
                                                   const std::string& thread_id) {
    auto statement = connection.prepare(
        "SELECT title, root_goal, drift_notes, location_uris FROM work_threads "
        "WHERE thread_id = ?1");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // The id is bound as text; only the first row found is read.
    if (auto bound = statement->bind(1, std::string_view(thread_id)); !bound) {
        return std::unexpected(bound.error());
    }
    auto row = statement->step();
    if (!row) {
        return std::unexpected(row.error());
    }
    if (!*row) {
        return std::unexpected(std::string(kNoRowsText));
    }
    // The four columns come back in SELECT order, which the binding below relies on: title, root
    // goal, drift notes, location list.
    auto texts = read_event_texts<4>(*statement);
    if (!texts) {
        return std::unexpected(texts.error());
    }
    auto& [title, root_goal, drift_notes, location_uris] = *texts;
    return ThreadContextRow{.title = std::move(title),
                            .root_goal = std::move(root_goal),
                            .drift_notes = std::move(drift_notes),
                            .location_uris = std::move(location_uris)};
}

std::string snapshot_label(const std::optional<std::string>& snapshot_id) {
    // For example "s1" gives " (s1)".
    return snapshot_id ? " (" + *snapshot_id + ")" : std::string();
}

// An empty list gives ""; {a, b} gives "a, b", with no trailing separator.
std::string join_locations(const std::vector<std::string>& locations) {
    std::string joined;
    for (std::size_t index = 0; index < locations.size(); ++index) {
        if (index > 0) {
            joined += ", ";
        }
        joined += locations[index];
    }
    return joined;
}

std::string recovery_text(const std::string& title, const std::string& root_goal,
                          const std::string& drift_notes, const std::vector<std::string>& locations,
                          const std::string& label) {
    // An empty root goal or drift notes appear as "(none)"; the label sits inside the bracket,
    // right after the word recovery.
    return "[TORLU recovery" + label + "] " + title +
           "\nRoot Goal: " + (root_goal.empty() ? "(none)" : root_goal) +
           "\nDrift Notes: " + (drift_notes.empty() ? "(none)" : drift_notes) +
           "\nLocations: " + join_locations(locations);
}

}  // namespace torlu::store
