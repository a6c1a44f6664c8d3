#include "store/threads/collect_rows.h"

#include "store/threads/buckets.h"
#include "store/threads/open_threads.h"

namespace torlu::store {

std::vector<WorkThread> collect_work_thread_rows(Statement& statement, const platform::Clock& clock,
                                                 std::optional<std::string_view> search_query) {
    std::vector<WorkThread> threads;
    auto walked = for_each_row(statement, [&](const Statement& row) {
        auto columns = read_work_thread_columns(row);
        if (!columns) {
            return;
        }
        WorkThread thread = build_work_thread(std::move(*columns), clock);
        if (search_query && !thread_matches_query(*search_query, thread)) {
            return;
        }
        threads.push_back(std::move(thread));
    });
    // The lists never fail: the threads read before a failed step stand.
    (void)walked;
    return threads;
}

}  // namespace torlu::store
