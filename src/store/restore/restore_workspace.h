#pragma once

#include <expected>
#include <optional>
#include <string>

#include "context/context.h"
#include "records/work_memory_views.h"

namespace torlu::store {

// Reopens the distinct ones of the thread's first 10 locations and puts its recovery text on the
// clipboard. Fails with a "Nothing could be reopened" text when it had locations and none opened.
std::expected<RestoreResult, std::string> restore_workspace(
    Context& context, const std::string& thread_id, const std::optional<std::string>& snapshot_id);
// The recovery text of `restore_workspace` without a snapshot.
std::expected<std::string, std::string> resume_thread(Context& context,
                                                      const std::string& thread_id);
// Puts the thread's recovery text on the clipboard without opening anything.
std::expected<std::string, std::string> copy_thread_context(Context& context,
                                                            const std::string& thread_id);

}  // namespace torlu::store
