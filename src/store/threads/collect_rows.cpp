#include "store/threads/collect_rows.h"

#include "store/threads/buckets.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

// Builds every readable row into `threads` until the statement ends or a step fails; the failed
// step is handed back for the caller to judge.
DbResult<void> collect_rows(Statement& statement, const platform::Clock& clock,
                            std::optional<std::string_view> search_query,
                            std::vector<WorkThread>& threads) {
    return for_each_row(statement, [&](const Statement& row) {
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
}

}  // namespace

std::vector<WorkThread> collect_work_thread_rows(Statement& statement, const platform::Clock& clock,
                                                 std::optional<std::string_view> search_query) {
    std::vector<WorkThread> threads;
    // The lists never fail: the threads read before a failed step stand.
    (void)collect_rows(statement, clock, search_query, threads);
    return threads;
}

DbResult<std::vector<WorkThread>> read_all_work_thread_rows(Statement& statement,
                                                            const platform::Clock& clock) {
    std::vector<WorkThread> threads;
    if (auto walked = collect_rows(statement, clock, std::nullopt, threads); !walked) {
        return std::unexpected(std::move(walked.error()));
    }
    return threads;
}

}  // namespace torlu::store
