#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "context/context.h"
#include "records/work_memory_views.h"
#include "store/database.h"

// Bodies of the work-memory commands: thread status, thread detail, restore and hand-off, the
// daily brief, the timeline, and the wipe and export of the recorded history. The command table
// decodes the arguments and answers the results.
namespace torlu::store {

// Snoozes for `hours` (fewer than 2 count as 1) and returns the new snoozed-until time.
std::expected<std::int64_t, std::string> snooze_thread(Context& context,
                                                       const std::string& thread_id,
                                                       std::int64_t hours);
std::expected<void, std::string> mark_thread_closed(Context& context, const std::string& thread_id);
std::expected<void, std::string> reopen_thread(Context& context, const std::string& thread_id);

// The thread with its windows, files, tabs, layout preview and last clipboard transfer.
std::expected<ThreadDetail, std::string> get_thread_detail(Context& context,
                                                           const std::string& thread_id);

// Reopens the distinct ones of the thread's first 10 locations and puts its recovery text on the
// clipboard. Fails with a "Nothing could be reopened" text when it had locations and none opened.
std::expected<RestoreResult, std::string> restore_workspace(
    Context& context, const std::string& thread_id, const std::optional<std::string>& snapshot_id);
// The recovery text of `restore_workspace` without a snapshot.
std::expected<std::string, std::string> resume_thread(Context& context,
                                                      const std::string& thread_id);
// Reopens the distinct ones of a timeline checkpoint's first 8 entries; when none opened, falls
// back to the thread's workspace.
std::expected<RestoreResult, std::string> restore_snapshot(
    Context& context, const std::vector<std::string>& uris,
    const std::optional<std::string>& thread_id, const std::optional<std::string>& snapshot_id);
std::expected<void, std::string> open_single_uri(Context& context, const std::string& uri);
// Puts the thread's recovery text on the clipboard without opening anything.
std::expected<std::string, std::string> copy_thread_context(Context& context,
                                                            const std::string& thread_id);
// The hand-off text of the given open thread, else of the most urgent one; also put on the
// clipboard. Never fails.
std::string send_brief_to_orvane(Context& context, const std::optional<std::string>& thread_id);

// The catch-up page. Never fails: what cannot be read stays empty.
DailyBrief get_daily_brief(Context& context, const std::string& date_iso);

// The newest activity as at most 8 snapshots, oldest first. `date_iso` is not used.
std::expected<std::vector<TimelineSnapshot>, std::string> list_timeline_snapshots(
    Context& context, const std::string& date_iso);

// Deletes every event, thread and edge, resets the sync mark and compacts the file.
std::expected<void, std::string> wipe_local_history(Context& context);
// The same as `wipe_local_history`, under the name the vault page uses.
std::expected<void, std::string> clear_local_vault(Context& context);
// Writes the open threads to a new file in the data folder and returns its path.
std::expected<std::string, std::string> export_encrypted_ledger(Context& context);

}  // namespace torlu::store
