#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "context/context.h"
#include "records/work_memory_views.h"

namespace torlu::store {

// Reopens the distinct ones of a timeline checkpoint's first 8 entries; when none opened, falls
// back to the thread's workspace.
std::expected<RestoreResult, std::string> restore_snapshot(
    Context& context, const std::vector<std::string>& uris,
    const std::optional<std::string>& thread_id, const std::optional<std::string>& snapshot_id);
std::expected<void, std::string> open_single_uri(Context& context, const std::string& uri);

}  // namespace torlu::store
