/*
 * Turns one stored work-thread row into the thread the interface shows. It parses the location
 * JSON and cleans the title, then derives the display title, badge, chips, summary and reason
 * pills from the row. It reads the clock once, so the badge and pills agree on whether the thread
 * is snoozed. Raw fields are moved across only after every helper has read them.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "platform/memory_reserve.h"
#include "records/json.h"
#include "records/strict_json.h"
#include "records/text.h"
#include "store/display/display_helpers.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

// A row counts as high stakes at priority 65 or more, or at stakes 25 or more; either one alone is
// enough.
constexpr double kHighPriority = 65.0;
constexpr double kHighStakes = 25.0;
constexpr double kImportantStakes = 15.0;
constexpr std::size_t kMaxChips = 4;
// A local-path title longer than this is cut to its last part even when it does not name a
// program.
constexpr std::size_t kLongTitleBytes = 64;

// Anything but exactly one JSON array of strings counts as no locations. A list that memory ran
// short for is no such thing: the thread would go out without its locations (into an export,
// say) as if it had none, so the shortage goes on as the failure it is.
std::vector<std::string> parse_location_list(std::string_view text) {
    auto parsed = parse_strict_json(text);
    // Running out of memory is matched by its error text, while every other parse error falls
    // through to an empty list.
    if (!parsed && parsed.error() == kNotEnoughMemoryText) {
        platform::fail_for_want_of_memory();
    }
    if (!parsed || !parsed->json().is_array()) {
        return {};
    }
    std::vector<std::string> locations;
    locations.reserve(parsed->json().size());
    for (auto& entry : parsed->json()) {
        // One entry that is not a string voids the whole list, so ["a", 3] gives no locations
        // rather than ["a"].
        if (!entry.is_string()) {
            return {};
        }
        // The string is moved out of the parsed tree, which is discarded after the loop.
        locations.push_back(std::move(entry.get_ref<std::string&>()));
    }
    return locations;
}

std::string display_title(const std::string& title, const std::string& category,
                          const std::vector<std::string>& locations) {
    const bool names_program = text::to_lower(title).ends_with(".exe");
    // The ".exe" test is case-folded, and the path check comes from is_local_path.
    if (is_local_path(title) && (names_program || title.size() > kLongTitleBytes)) {
        std::string_view piece = last_path_part(title);
        // Strips every trailing lower-case ".exe", so "tool.exe.exe" gives "tool".
        while (piece.ends_with(".exe")) {
            piece.remove_suffix(4);
        }
        return std::string(piece);
    }
    // With three locations whose first sits in a folder named "notes", the title gains " · 3
    // files". A parent folder of "src" or "desktop-app" (ASCII case-folded) leaves the title
    // unchanged.
    if (category == "local_files" && locations.size() >= 2) {
        const auto parts = split_path_parts(locations.front());
        if (parts.size() >= 2) {
            const std::string folder = text::to_ascii_lower(parts[parts.size() - 2]);
            if (folder != "src" && folder != "desktop-app") {
                return title + " · " + std::to_string(locations.size()) + " files";
            }
        }
    }
    return title;
}

std::string stakes_badge(bool snoozed, bool high_stakes, const std::string& category,
                         std::size_t location_count) {
    // The tests run in priority order: snoozed beats high stakes, which beats the browser check
    // and the location count.
    if (snoozed) {
        return "Snoozed";
    }
    if (high_stakes) {
        return "High Priority";
    }
    // Substring match, so any category containing "browser" gets the tabs badge.
    if (category.find("browser") != std::string::npos) {
        return "Saved Tabs";
    }
    if (location_count < 2) {
        return "Recent Activity";
    }
    return "Active Project";
}

std::vector<ThreadChip> thread_chips(const std::vector<std::string>& locations,
                                     const std::string& category) {
    std::vector<ThreadChip> chips;
    std::set<std::string> seen;
    for (const auto& uri : locations) {
        LocationLabel label = location_label(uri);
        // The key joins label and kind, so the same label with two different kinds gives two
        // chips. Once four chips exist, the remaining URIs are not labelled.
        if (!seen.insert(label.label + "::" + label.kind).second) {
            continue;
        }
        chips.push_back({std::move(label.label), std::move(label.kind)});
        if (chips.size() == kMaxChips) {
            break;
        }
    }
    // The fallback guarantees at least one chip, which thread_summary and where_left_off_text rely
    // on when they read the first chip.
    if (chips.empty()) {
        chips.push_back({category_label(category), "app"});
    }
    return chips;
}

std::string thread_summary(const WorkThreadRow& row, std::size_t location_count,
                           const std::vector<ThreadChip>& chips) {
    if (!row.drift_notes.empty()) {
        return row.drift_notes;
    }
    if (!row.root_goal.empty()) {
        return row.root_goal;
    }
    // With three locations and chips "A" and "B", this gives "3 items ready — A, B". chips[1] is
    // read only when it exists.
    if (location_count >= 1) {
        std::string text = std::to_string(location_count) +
                           (location_count == 1 ? " item" : " items") + " ready — " +
                           chips[0].label;
        if (chips.size() >= 2) {
            text += ", " + chips[1].label;
        }
        return text;
    }
    return category_label(row.category) + " session saved locally and ready to reopen.";
}

// Rounds halves away from zero and saturates instead of overflowing.
std::int64_t effort_minutes(double effort) {
    const double rounded = std::round(effort);
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // The maximum converts to 2^63 as a double, so this catches every value too large to convert
    // without overflow.
    if (rounded >= static_cast<double>(kMax)) {
        return kMax;
    }
    return std::max<std::int64_t>(static_cast<std::int64_t>(rounded), 1);
}

std::vector<std::string> reason_pills(const WorkThreadRow& row, std::size_t location_count,
                                      bool snoozed) {
    std::vector<std::string> pills;
    const std::string notes = text::to_lower(row.drift_notes);
    // The notes test is a substring match on lower-cased text, so a note mentioning "format" also
    // matches "form".
    if (row.stakes_score >= kHighStakes || notes.find("draft") != std::string::npos ||
        notes.find("form") != std::string::npos) {
        pills.emplace_back("Unsent draft / high stakes");
    } else if (row.stakes_score >= kImportantStakes) {
        pills.emplace_back("Important task");
    }
    if (row.effort_score >= 1.0) {
        // An effort of 2.5 rounds away from zero to "3m active effort".
        pills.push_back(std::to_string(effort_minutes(row.effort_score)) + "m active effort");
    }
    // Never shows zero: 0 or 1 locations give "1 location", and 5 give "5 locations".
    pills.push_back(std::to_string(std::max<std::size_t>(location_count, 1)) +
                    (location_count < 2 ? " location" : " locations"));
    if (snoozed) {
        pills.emplace_back("Snoozed");
    } else if (!text::trim(row.drift_notes).empty()) {
        pills.emplace_back("Focus drift noted");
    }
    return pills;
}

}  // namespace

WorkThread build_work_thread(WorkThreadRow row, const platform::Clock& clock) {
    // One reading of the clock serves the badge and the pills, so they never disagree.
    const std::int64_t now = clock.now_unix();
    // Strictly later than now, matching the queries' snoozed_until <= now for unsnoozed rows.
    const bool snoozed = row.snoozed_until > now;
    std::vector<std::string> locations = parse_location_list(row.location_uris);
    const std::size_t n = locations.size();
    // Only this cleaned, possibly shortened title reaches the thread; the stored title is not
    // kept.
    const std::string title = sanitize_redaction_markers(row.title);
    const bool high_stakes = row.priority >= kHighPriority || row.stakes_score >= kHighStakes;

    WorkThread thread;
    thread.title = display_title(title, row.category, locations);
    thread.stakesBadge = stakes_badge(snoozed, high_stakes, row.category, n);
    thread.isHighStakes = high_stakes;
    thread.chips = thread_chips(locations, row.category);
    // Like the location pill, the window count is at least 1 even with no locations.
    thread.windowCount = std::max<std::uint64_t>(n, 1);
    thread.summary = thread_summary(row, n, thread.chips);
    thread.reasonPills = reason_pills(row, n, snoozed);
    // The moves come after thread_summary and reason_pills, which still read these row fields;
    // moving earlier would hand them emptied strings.
    thread.threadId = std::move(row.thread_id);
    thread.category = std::move(row.category);
    thread.status = std::move(row.status);
    thread.rootGoal = std::move(row.root_goal);
    thread.driftNotes = std::move(row.drift_notes);
    thread.effortScore = row.effort_score;
    thread.stakesScore = row.stakes_score;
    thread.priority = row.priority;
    // Moved last because display_title and thread_chips read the list above.
    thread.locationUris = std::move(locations);
    thread.snoozedUntil = row.snoozed_until;
    thread.updatedAt = row.updated_at;
    return thread;
}

}  // namespace torlu::store
