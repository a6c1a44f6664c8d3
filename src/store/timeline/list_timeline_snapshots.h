#pragma once

#include <expected>
#include <string>
#include <vector>

#include "context/context.h"
#include "records/work_memory_views.h"

namespace torlu::store {

// The newest activity as at most 8 snapshots, oldest first. `date_iso` is not used.
std::expected<std::vector<TimelineSnapshot>, std::string> list_timeline_snapshots(
    Context& context, const std::string& date_iso);

}  // namespace torlu::store
