#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "context/context.h"
#include "records/work_thread.h"

// Bodies of the thread list commands; the command table decodes the arguments and answers the
// results (a JSON array of the threads' JSON forms).
namespace torlu::store {

// "recent": 20 threads; "high_stakes": 30 of priority 65 and above; anything else: 40.
std::vector<WorkThread> list_work_threads(Context& context,
                                          const std::optional<std::string>& filter);

// Up to 30 open threads of at least `min_priority`.
std::vector<WorkThread> get_open_loops(Context& context, double min_priority);

// The "weekly", "history" or (any other name) focus bucket around the brief threshold, filtered
// by a search text. Fails with the store's text when the database cannot be opened or queried.
std::expected<std::vector<WorkThread>, std::string> get_threads_by_bucket(
    Context& context, const std::string& bucket, const std::optional<std::string>& search_query);

}  // namespace torlu::store
