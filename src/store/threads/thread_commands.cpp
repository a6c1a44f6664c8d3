/*
 * Maps each list command to a fixed limit and priority floor on the one open-thread query. It also
 * turns the bucket command's owning optional string into the view the store takes.
 */
#include "store/threads/thread_commands.h"

#include "store/threads/buckets.h"
#include "store/threads/open_threads.h"

namespace torlu::store {

std::vector<WorkThread> list_work_threads(Context& context,
                                          const std::optional<std::string>& filter) {
    // Compared byte for byte: any other spelling lists everything.
    const std::string_view name = filter ? std::string_view(*filter) : "all";
    if (name == "recent") {
        return query_open_threads(context, 20, 0.0);
    }
    if (name == "high_stakes") {
        // The floor is priority only, so a thread the builder marks high stakes through a stakes
        // score of 25 alone is not listed here.
        return query_open_threads(context, 30, 65.0);
    }
    return query_open_threads(context, 40, 0.0);
}

std::vector<WorkThread> get_open_loops(Context& context, double min_priority) {
    return query_open_threads(context, 30, min_priority);
}

std::expected<std::vector<WorkThread>, std::string> get_threads_by_bucket(
    Context& context, const std::string& bucket, const std::optional<std::string>& search_query) {
    std::optional<std::string_view> query;
    if (search_query) {
        // The view points into *search_query, which outlives the call below.
        query = *search_query;
    }
    return query_threads_by_bucket(context.database, context.clock, bucket, query);
}

}  // namespace torlu::store
