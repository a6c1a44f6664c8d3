#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/work_thread.h"
#include "store/sqlite.h"

namespace torlu::store {

// Steps a prepared, bound work-thread statement and builds every row. A row that cannot be read
// is skipped; a failed step ends the list with what was read. With a search query (trimmed and
// lower-cased) only the matching threads are kept.
std::vector<WorkThread> collect_work_thread_rows(Statement& statement, const platform::Clock& clock,
                                                 std::optional<std::string_view> search_query);

// Every readable row, as above, but a failed step fails the whole list with the store's error:
// for a caller that must not pass a cut-off list for a whole one.
DbResult<std::vector<WorkThread>> read_all_work_thread_rows(Statement& statement,
                                                            const platform::Clock& clock);

}  // namespace torlu::store
