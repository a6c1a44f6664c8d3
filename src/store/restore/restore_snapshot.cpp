/*
 * Reopens a timeline checkpoint's saved entries and falls back to the thread's workspace.
 * restore_snapshot trims the first eight entries, opens the non-blank ones through open_locations
 * and, when any opened, puts a summary of them on the clipboard. When none opened,
 * restore_thread_instead runs restore_workspace for the thread and turns a restore that opened
 * nothing into a failure text. open_single_uri opens one location after the same reachability
 * test.
 */
#include "store/restore/restore_snapshot.h"

#include <string_view>

#include "records/text.h"
#include "store/restore/open_locations.h"
#include "store/restore/recovery_text.h"
#include "store/restore/restore_workspace.h"

namespace torlu::store {
namespace {

constexpr std::size_t kMaxSnapshotEntries = 8;

// For id "s1" and opened {a, b} the summary reads "... snapshot s1] Reopened 2 item(s): a, b";
// without an id no space is added.
std::string snapshot_summary(const std::optional<std::string>& snapshot_id,
                             const std::vector<std::string>& opened) {
    const std::string id_part = snapshot_id ? " " + *snapshot_id : std::string();
    return "[TORLU snapshot" + id_part + "] Reopened " + std::to_string(opened.size()) +
           " item(s): " + join_locations(opened);
}

// When none of the checkpoint's own entries opened, the thread it belongs to is restored instead.
// A checkpoint that held locations is answered as a failure while nothing at all opened.
std::expected<RestoreResult, std::string> restore_thread_instead(
    Context& context, std::size_t snapshot_locations, const std::optional<std::string>& thread_id,
    const std::optional<std::string>& snapshot_id) {
    // snapshot_locations is the count of distinct non-blank entries tried; zero means the
    // checkpoint had nothing to open, which gets its own message.
    if (!thread_id || thread_id->empty()) {
        if (snapshot_locations > 0) {
            return std::unexpected(nothing_reopened_text(snapshot_locations, false));
        }
        return std::unexpected("No reopenable files or tabs were saved in this checkpoint.");
    }
    // restore_workspace's own errors (an unknown thread, a database failure, its own locations all
    // failing) pass through unchanged.
    auto restored = restore_workspace(context, *thread_id, snapshot_id);
    // A thread with no saved locations restores "successfully" with zero opened; while the
    // checkpoint did have entries, that is answered as a failure naming the checkpoint's count.
    if (restored && restored->restoredCount == 0 && snapshot_locations > 0) {
        return std::unexpected(
            nothing_reopened_text(snapshot_locations, restored->clipboardCopied));
    }
    return restored;
}

}  // namespace

std::expected<RestoreResult, std::string> restore_snapshot(
    Context& context, const std::vector<std::string>& uris,
    const std::optional<std::string>& thread_id, const std::optional<std::string>& snapshot_id) {
    std::vector<std::string> entries;
    // Blank entries take their place among the first eight all the same.
    for (std::size_t index = 0; index < uris.size() && index < kMaxSnapshotEntries; ++index) {
        // The trimmed form is what is kept and handed to the opener.
        if (const std::string_view location = text::trim(uris[index]); !location.empty()) {
            entries.emplace_back(location);
        }
    }
    const OpenedLocations opened = open_locations(context.opener, entries);
    if (opened.opened.empty()) {
        return restore_thread_instead(context, opened.distinct, thread_id, snapshot_id);
    }
    std::string summary = snapshot_summary(snapshot_id, opened.opened);
    // A clipboard failure does not fail the restore; it only shows in clipboardCopied.
    const bool copied = context.clipboard.write_text(summary).has_value();
    // Without a thread id the result carries an empty one.
    return RestoreResult{.threadId = thread_id.value_or(""),
                         .restoredCount = opened.opened.size(),
                         .clipboardCopied = copied,
                         .summary = std::move(summary)};
}

std::expected<void, std::string> open_single_uri(Context& context, const std::string& uri) {
    // A single location is neither deduplicated nor capped; the opener's own error is returned as
    // it stands.
    const std::string_view location = text::trim(uri);
    if (location.empty()) {
        return std::unexpected("Empty URI");
    }
    if (!is_reachable_location(location)) {
        return std::unexpected("Path or URL unavailable: " + std::string(location));
    }
    return context.opener.open(location);
}

}  // namespace torlu::store
