#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "records/work_thread.h"
#include "store/database.h"
#include "store/sqlite.h"

namespace torlu {
struct Context;
}

namespace torlu::store {

// The twelve columns every work-thread query selects, in this order.
inline constexpr std::string_view kWorkThreadColumns =
    "thread_id, title, category, status, root_goal, drift_notes, effort_score, stakes_score, "
    "priority, location_uris, updated_at, snoozed_until";

// Keeps the application's own windows out of every thread list. SQL's lower() folds ASCII only.
inline constexpr std::string_view kSelfExclusionConditions =
    "AND lower(title) NOT LIKE '%orvanetorlu.collector%' "
    "AND lower(title) NOT LIKE '%orvane-torlu-desktop%' "
    "AND lower(title) NOT LIKE '%orvane~1.exe%'";

// One `work_threads` row as read, before any display rule is applied.
struct WorkThreadRow {
    std::string thread_id;
    std::string title;
    std::string category;
    std::string status;
    std::string root_goal;
    std::string drift_notes;
    double effort_score = 0.0;
    double stakes_score = 0.0;
    double priority = 0.0;
    std::string location_uris;  // JSON array of strings, as stored
    std::int64_t updated_at = 0;
    std::int64_t snoozed_until = 0;
};

// A value bound to a numbered parameter (?1, ?2, ...).
using SqlParam = std::variant<std::int64_t, double, std::string_view>;

// Reads the twelve columns of the statement's current row. A NULL, a wrong storage class or
// text that is not UTF-8 fails with the column's error.
DbResult<WorkThreadRow> read_work_thread_columns(const Statement& statement);

// Applies the display rules (title, badge, chips, summary, pills) at the clock's "now".
// Never fails: a malformed location list counts as no locations.
WorkThread build_work_thread(WorkThreadRow row, const platform::Clock& clock);

// Binds `params` in order, reads the first row and builds it. Fails with the store's error:
// wrong parameter count, "Query returned no rows", a column error or a failed step.
DbResult<WorkThread> read_work_thread_row(Statement& statement,
                                          std::initializer_list<SqlParam> params,
                                          const platform::Clock& clock);

// The sentence that reminds the user where the thread stopped.
std::string where_left_off_text(const WorkThread& thread);

// Open, unsnoozed threads of at least `min_priority`, most urgent first, own windows left out.
// Every list of open threads is cut from this with its own limit. Never fails: any database
// failure gives the threads read so far (usually none).
std::vector<WorkThread> query_open_threads(Database& database, const platform::Clock& clock,
                                           std::int64_t limit, double min_priority);
std::vector<WorkThread> query_open_threads(Context& context, std::int64_t limit,
                                           double min_priority);

// The same threads, but any database failure (no connection, a failed query or step) fails the
// call with the store's error instead of giving a short or empty list.
DbResult<std::vector<WorkThread>> read_open_threads(Context& context, std::int64_t limit,
                                                    double min_priority);

}  // namespace torlu::store
