#include "store/threads/open_threads.h"

#include <string>

#include "context/context.h"
#include "store/threads/collect_rows.h"

namespace torlu::store {
namespace {

std::string open_threads_sql() {
    return "SELECT " + std::string(kWorkThreadColumns) +
           " FROM work_threads WHERE status = 'open' AND priority >= ?1 AND snoozed_until <= ?2 "
           "AND " +
           std::string(kOwnThreadTitles) + " ORDER BY priority DESC, updated_at DESC LIMIT ?3";
}

}  // namespace

std::vector<WorkThread> query_open_threads(Database& database, const platform::Clock& clock,
                                           std::int64_t limit, double min_priority) {
    auto connection = database.open();
    if (!connection) {
        return {};
    }
    const std::int64_t now = clock.now_unix();
    auto statement = connection->prepare(open_threads_sql());
    if (!statement || statement->parameter_count() != 3) {
        return {};
    }
    if (!statement->bind(1, min_priority) || !statement->bind(2, now) ||
        !statement->bind(3, limit)) {
        return {};
    }
    return collect_work_thread_rows(*statement, clock, std::nullopt);
}

std::vector<WorkThread> query_open_threads(Context& context, std::int64_t limit,
                                           double min_priority) {
    return query_open_threads(context.database, context.clock, limit, min_priority);
}

}  // namespace torlu::store
