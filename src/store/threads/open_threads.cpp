/*
 * Builds and binds the single query behind every open-thread list. Each entry shares one preparing
 * path, so all lists use the same filter and order. The two query_open_threads overloads are
 * lenient: they return an empty list when the connection or statement fails, and a partial list
 * when a step fails. read_open_threads instead turns each of those failures into the store's
 * error.
 */
#include "store/threads/open_threads.h"

#include <string>

#include "context/context.h"
#include "store/threads/collect_rows.h"
#include "store/threads/parameter_count.h"

namespace torlu::store {
namespace {

// Must equal the number of ?N placeholders in open_threads_sql; the check after prepare enforces
// this.
constexpr int kOpenThreadsParameters = 3;

// ?1 is the priority floor and ?2 the time now, so a row whose snoozed_until equals now already
// counts as unsnoozed. ?3 caps the rows in SQL, and no search filter runs afterwards.
std::string open_threads_sql() {
    return "SELECT " + std::string(kWorkThreadColumns) +
           " FROM work_threads WHERE status = 'open' AND priority >= ?1 AND snoozed_until <= ?2 " +
           std::string(kSelfExclusionConditions) +
           " ORDER BY priority DESC, updated_at DESC LIMIT ?3";
}

DbResult<Statement> open_threads_statement(Connection& connection, const platform::Clock& clock,
                                           std::int64_t limit, double min_priority) {
    auto statement = connection.prepare(open_threads_sql());
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // Catches the SQL text and the binds below drifting apart before any row is read.
    if (statement->parameter_count() != kOpenThreadsParameters) {
        return std::unexpected(wrong_parameter_count_text(
            static_cast<std::size_t>(kOpenThreadsParameters), statement->parameter_count()));
    }
    // The braced list evaluates all three binds left to right before any is checked, so every bind
    // is attempted and the first failure in that order is returned.
    for (auto bound : {statement->bind(1, min_priority), statement->bind(2, clock.now_unix()),
                       statement->bind(3, limit)}) {
        if (!bound) {
            return std::unexpected(bound.error());
        }
    }
    return statement;
}

}  // namespace

std::vector<WorkThread> query_open_threads(Database& database, const platform::Clock& clock,
                                           std::int64_t limit, double min_priority) {
    auto connection = database.open();
    if (!connection) {
        // The connection error is discarded; callers of this overload only ever see an empty list.
        return {};
    }
    auto statement = open_threads_statement(*connection, clock, limit, min_priority);
    if (!statement) {
        return {};
    }
    return collect_work_thread_rows(*statement, clock, std::nullopt);
}

std::vector<WorkThread> query_open_threads(Context& context, std::int64_t limit,
                                           double min_priority) {
    return query_open_threads(context.database, context.clock, limit, min_priority);
}

DbResult<std::vector<WorkThread>> read_open_threads(Context& context, std::int64_t limit,
                                                    double min_priority) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto statement = open_threads_statement(*connection, context.clock, limit, min_priority);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    // The strict reader fails the whole call on a failed step instead of returning the rows read
    // before it.
    return read_all_work_thread_rows(*statement, context.clock);
}

}  // namespace torlu::store
