#include "store/status/thread_status.h"

#include <limits>
#include <string_view>

#include "store/database.h"
#include "store/database_refusal.h"

namespace torlu::store {
namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

// Any number of hours below 2 snoozes for one. A time past the largest representable second
// stays at that second rather than wrapping into the past.
std::int64_t snoozed_until(std::int64_t now, std::int64_t hours) {
    const std::int64_t effective_hours = hours >= 2 ? hours : 1;
    std::int64_t seconds = 0;
    std::int64_t until = 0;
    if (__builtin_mul_overflow(effective_hours, kSecondsPerHour, &seconds) ||
        __builtin_add_overflow(now, seconds, &until)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return until;
}

// One UPDATE of the thread's row, `until` bound first when given; an id that no row has
// changes nothing and is no error. A statement that fails is undone whole, so its error is the
// database's refusal.
std::expected<void, std::string> update_row(Context& context, std::string_view sql,
                                            std::string_view thread_id,
                                            std::optional<std::int64_t> until) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto statement = connection->prepare(sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    int index = 1;
    if (until) {
        if (auto bound = statement->bind(index++, *until); !bound) {
            return bound;
        }
    }
    if (auto bound = statement->bind(index, thread_id); !bound) {
        return bound;
    }
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

// `update_row`, a failure answered as the database's refusal, which names it and says that
// everything is left as it was.
std::expected<void, std::string> update_thread(Context& context, std::string_view sql,
                                               std::string_view thread_id,
                                               std::optional<std::int64_t> until) {
    auto updated = update_row(context, sql, thread_id, until);
    if (!updated) {
        return std::unexpected(database_refusal(context.database.database_path(), updated.error()));
    }
    return {};
}

}  // namespace

std::expected<std::int64_t, std::string> snooze_thread(Context& context,
                                                       const std::string& thread_id,
                                                       std::int64_t hours) {
    const std::int64_t until = snoozed_until(context.clock.now_unix(), hours);
    auto updated = update_thread(
        context, "UPDATE work_threads SET status = 'open', snoozed_until = ?1 WHERE thread_id = ?2",
        thread_id, until);
    if (!updated) {
        return std::unexpected(updated.error());
    }
    return until;
}

std::expected<void, std::string> reopen_thread(Context& context, const std::string& thread_id) {
    return update_thread(
        context, "UPDATE work_threads SET status = 'open', snoozed_until = 0 WHERE thread_id = ?1",
        thread_id, std::nullopt);
}

std::expected<void, std::string> mark_thread_closed(Context& context,
                                                    const std::string& thread_id) {
    return update_thread(
        context,
        "UPDATE work_threads SET status = 'closed', snoozed_until = 0 WHERE thread_id = ?1",
        thread_id, std::nullopt);
}

}  // namespace torlu::store
