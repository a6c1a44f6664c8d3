#include "store/threads/collect_rows.h"

#include "store/threads/buckets.h"
#include "store/threads/open_threads.h"

namespace torlu::store {

std::vector<WorkThread> collect_work_thread_rows(Statement& statement, const platform::Clock& clock,
                                                 std::optional<std::string_view> search_query) {
    std::vector<WorkThread> threads;
    while (true) {
        auto row = statement.step();
        if (!row || !*row) {
            return threads;
        }
        auto columns = read_work_thread_columns(statement);
        if (!columns) {
            continue;
        }
        WorkThread thread = build_work_thread(std::move(*columns), clock);
        if (search_query && !thread_matches_query(*search_query, thread)) {
            continue;
        }
        threads.push_back(std::move(thread));
    }
}

}  // namespace torlu::store
