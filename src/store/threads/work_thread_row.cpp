
/*
 * Reads one work-thread row from a prepared statement. read_work_thread_row first checks that the
 * caller gave exactly as many values as the statement has placeholders, then binds them from index
 * 1 and steps once. It hands that first row's columns to read_work_thread_columns, which fills a
 * WorkThreadRow that build_work_thread finishes with the clock. Any failure along the way comes
 * back as the error text instead of a row, and later result rows are never read.
 */
#include "records/text.h"
#include "store/threads/open_threads.h"
#include "store/threads/parameter_count.h"

namespace torlu::store {
namespace {

// The store's text reader takes any bytes; a thread row must hold UTF-8 in its text columns.
DbResult<std::string> read_text(const Statement& statement, int index) {
    // A column read that already failed is returned unchanged; only text that was actually read is
    // checked, and the error gives both the column's position and its name.
    auto value = statement.column_text(index);
    if (value && !text::is_valid_utf8(*value)) {
        const char* name = sqlite3_column_name(statement.handle(), index);
        return std::unexpected("Invalid UTF-8 text at index: " + std::to_string(index) +
                               ", name: " + (name ? name : ""));
    }
    return value;
}

// Returns false so the && chain in read_work_thread_columns stops at the first failure, with that
// failure's text left in error and the later fields unread.
template <typename T>
bool take(DbResult<T> value, T& field, std::string& error) {
    if (!value) {
        error = std::move(value.error());
        return false;
    }
    field = std::move(*value);
    return true;
}

DbResult<void> bind_param(Statement& statement, int index, const SqlParam& param) {
    // The lambda calls the bind overload for whichever type the parameter holds.
    return std::visit([&](const auto& value) { return statement.bind(index, value); }, param);
}

}  // namespace

DbResult<WorkThreadRow> read_work_thread_columns(const Statement& s) {
    WorkThreadRow row;
    std::string error;
    // Column order is fixed by kWorkThreadColumns; the first unreadable column ends the row.
    const bool ok =
        take(read_text(s, 0), row.thread_id, error) && take(read_text(s, 1), row.title, error) &&
        take(read_text(s, 2), row.category, error) && take(read_text(s, 3), row.status, error) &&
        take(read_text(s, 4), row.root_goal, error) &&
        take(read_text(s, 5), row.drift_notes, error) &&
        take(s.column_double(6), row.effort_score, error) &&
        take(s.column_double(7), row.stakes_score, error) &&
        take(s.column_double(8), row.priority, error) &&
        take(read_text(s, 9), row.location_uris, error) &&
        take(s.column_int64(10), row.updated_at, error) &&
        take(s.column_int64(11), row.snoozed_until, error);
    if (!ok) {
        return std::unexpected(std::move(error));
    }
    return row;
}

DbResult<WorkThread> read_work_thread_row(Statement& statement,
                                          std::initializer_list<SqlParam> params,
                                          const platform::Clock& clock) {
    // Example: a statement with one placeholder given two values fails here with
    // wrong_parameter_count_text(2, 1), before anything is bound.
    const int expected = statement.parameter_count();
    if (static_cast<std::size_t>(expected) != params.size()) {
        return std::unexpected(wrong_parameter_count_text(params.size(), expected));
    }
    int index = 1;
    for (const auto& param : params) {
        if (auto bound = bind_param(statement, index++, param); !bound) {
            return std::unexpected(bound.error());
        }
    }
    auto row = statement.step();
    if (!row) {
        return std::unexpected(row.error());
    }
    if (!*row) {
        return std::unexpected(std::string(kNoRowsText));
    }
    auto columns = read_work_thread_columns(statement);
    if (!columns) {
        return std::unexpected(columns.error());
    }
    return build_work_thread(std::move(*columns), clock);
}

}  // namespace torlu::store
