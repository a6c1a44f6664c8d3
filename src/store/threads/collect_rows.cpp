/*
 * Steps a bound work-thread statement one row at a time, builds each readable row into a
 * WorkThread and, with a search text, keeps only the threads that match. A single loop serves both
 * entry points. It records the step error alongside the rows already read. The lenient entry drops
 * that error, and the strict one returns it in place of the list.
 */
#include "store/threads/collect_rows.h"

#include "store/threads/buckets.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

// The threads read until the statement ended or a step failed, and that step's error.
struct CollectedThreads {
    std::vector<WorkThread> threads;
    std::optional<std::string> failure;
};

CollectedThreads collect_rows(Statement& statement, const platform::Clock& clock,
                              std::optional<std::string_view> search_query) {
    CollectedThreads collected;
    while (true) {
        auto row = statement.step();
        if (!row) {
            // The threads gathered before the failed step stay in the result, so the lenient
            // caller still gets them.
            collected.failure = std::move(row.error());
            return collected;
        }
        if (!*row) {
            return collected;
        }
        // A row whose columns cannot be read is dropped and stepping goes on, so one bad row never
        // ends the list.
        auto columns = read_work_thread_columns(statement);
        if (!columns) {
            continue;
        }
        WorkThread thread = build_work_thread(std::move(*columns), clock);
        // The filter runs on the built thread, so it matches the display title rather than the
        // stored one.
        if (search_query && !thread_matches_query(*search_query, thread)) {
            continue;
        }
        collected.threads.push_back(std::move(thread));
    }
}

}  // namespace

std::vector<WorkThread> collect_work_thread_rows(Statement& statement, const platform::Clock& clock,
                                                 std::optional<std::string_view> search_query) {
    // The step failure is dropped here, so a cut-off list looks the same as a whole one.
    return collect_rows(statement, clock, search_query).threads;
}

DbResult<std::vector<WorkThread>> read_all_work_thread_rows(Statement& statement,
                                                            const platform::Clock& clock) {
    CollectedThreads collected = collect_rows(statement, clock, std::nullopt);
    if (collected.failure) {
        return std::unexpected(std::move(*collected.failure));
    }
    return std::move(collected.threads);
}

}  // namespace torlu::store
