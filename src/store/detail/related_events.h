#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace torlu::store {

// One column value as SQLite stored it: its storage class and its bytes (numbers as their text).
struct StoredValue {
    int type = SQLITE_NULL;
    std::string bytes;
    std::int64_t integer = 0;
    double real = 0.0;
};

// The (source_hook, app_name, window_title, entity_token, payload_json) of one event.
using RelatedEventColumns = std::array<StoredValue, 5>;

// The thread's events for its detail: the events at either end of its edges whose columns differ
// from every earlier one, newest first, at most `limit`. "Earlier" and the order of equal times
// are those of a walk over the edges by (from, to, edge id), each edge's two ends taken in
// ascending order: the answer of
//   SELECT DISTINCT r.source_hook, r.app_name, r.window_title, r.entity_token, r.payload_json
//   FROM raw_events r JOIN thread_edges e ON r.event_id = e.to_event_id OR
//   r.event_id = e.from_event_id WHERE e.thread_id = ?1 ORDER BY r.ts_utc DESC LIMIT 40
// as SQLite runs it over the covering edge index. Each event is read once, and the rows are
// told apart here instead of in temporary tables. Nothing when a read fails.
DbResult<std::vector<RelatedEventColumns>> related_events(Connection& connection,
                                                          const std::string& thread_id,
                                                          std::size_t limit);

}  // namespace torlu::store
