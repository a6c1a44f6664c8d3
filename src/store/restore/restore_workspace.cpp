/*
 * Restores a thread's workspace from its stored row. load_thread_context reads the row on a
 * connection of its own; restore_workspace parses the stored location list, opens at most ten of
 * them through open_locations, and writes a recovery text naming every location to the clipboard.
 * resume_thread returns only that text, while copy_thread_context builds the same text without
 * opening anything.
 */
#include "store/restore/restore_workspace.h"

#include "store/database.h"
#include "store/json_list_column.h"
#include "store/restore/open_locations.h"
#include "store/restore/recovery_text.h"

namespace torlu::store {
namespace {

// More than this many windows at once would bury the user; the text still lists them all.
constexpr std::size_t kMaxWorkspaceOpens = 10;

// The thread's stored texts, read on a connection of their own.
std::expected<ThreadContextRow, std::string> load_thread_context(Context& context,
                                                                 const std::string& thread_id) {
    // A new connection per call; its failure text is passed up as the error.
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    return read_thread_context_row(*connection, thread_id);
}

}  // namespace

std::expected<RestoreResult, std::string> restore_workspace(
    Context& context, const std::string& thread_id, const std::optional<std::string>& snapshot_id) {
    auto row = load_thread_context(context, thread_id);
    if (!row) {
        return std::unexpected(row.error());
    }
    // Text that is not a JSON array of strings gives an empty list, which ends as a success with
    // nothing restored.
    const std::vector<std::string> locations = parse_json_string_list(row->location_uris);
    // With 14 locations the first 10 are handed over and all 14 are named in the text. Duplicates
    // are dropped after the cut, so repeats among the first ten lower the number tried.
    const OpenedLocations opened = open_locations(
        context.opener, std::span(locations).first(std::min(locations.size(), kMaxWorkspaceOpens)));
    std::string text = recovery_text(row->title, row->root_goal, row->drift_notes, locations,
                                     snapshot_label(snapshot_id));
    // Copied even when nothing opened: it names every location, so the user can find them.
    const bool copied = context.clipboard.write_text(text).has_value();
    // A thread with no locations is a success with zero restored; it is a failure only when some
    // were tried and none opened.
    if (opened.distinct > 0 && opened.opened.empty()) {
        return std::unexpected(nothing_reopened_text(opened.distinct, copied));
    }
    return RestoreResult{.threadId = thread_id,
                         .restoredCount = opened.opened.size(),
                         .clipboardCopied = copied,
                         .summary = std::move(text)};
}

// No snapshot label is given, and the count and clipboard flag of the restore are dropped.
std::expected<std::string, std::string> resume_thread(Context& context,
                                                      const std::string& thread_id) {
    auto restored = restore_workspace(context, thread_id, std::nullopt);
    if (!restored) {
        return std::unexpected(restored.error());
    }
    return std::move(restored->summary);
}

std::expected<std::string, std::string> copy_thread_context(Context& context,
                                                            const std::string& thread_id) {
    auto row = load_thread_context(context, thread_id);
    if (!row) {
        return std::unexpected(row.error());
    }
    // The label is empty, and unlike restore_workspace a clipboard failure becomes the error.
    std::string text = recovery_text(row->title, row->root_goal, row->drift_notes,
                                     parse_json_string_list(row->location_uris), "");
    if (auto written = context.clipboard.write_text(text); !written) {
        return std::unexpected(written.error());
    }
    return text;
}

}  // namespace torlu::store
