/*
 * Collects a thread's distinct related events without temporary tables. read_end_events reads
 * every event at an end of the thread's edges into a map keyed by event id, ordered as SQLite
 * orders values. DistinctWalk goes over the edges in index order, meets each edge's smaller end
 * first, and keeps an event only when its five columns differ from every kept one. A stable sort
 * by time, newest first, and the limit give the answer.
 */
#include "store/detail/related_events.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace torlu::store {
namespace {

// The edges in the order of the covering index (thread, from, to, then the edge's own id).
constexpr const char* kEdgeEnds =
    "SELECT from_event_id, to_event_id FROM thread_edges WHERE thread_id = ?1 "
    "ORDER BY from_event_id, to_event_id, edge_id";

// Every event at an end of the thread's edges, once.
constexpr const char* kEndEvents =
    "SELECT event_id, ts_utc, source_hook, app_name, window_title, entity_token, payload_json "
    "FROM raw_events WHERE event_id IN (SELECT from_event_id FROM thread_edges WHERE "
    "thread_id = ?1 UNION ALL SELECT to_event_id FROM thread_edges WHERE thread_id = ?1)";

// Copies a column by its own storage class with no type conversion, so later comparisons see the
// value as SQLite stored it.
StoredValue stored_value(const Statement& statement, int index) {
    sqlite3_stmt* handle = statement.handle();
    StoredValue value;
    value.type = sqlite3_column_type(handle, index);
    if (value.type == SQLITE_INTEGER) {
        value.integer = sqlite3_column_int64(handle, index);
    } else if (value.type == SQLITE_FLOAT) {
        value.real = sqlite3_column_double(handle, index);
    } else if (value.type == SQLITE_TEXT || value.type == SQLITE_BLOB) {
        const void* bytes = value.type == SQLITE_TEXT ? sqlite3_column_text(handle, index)
                                                      : sqlite3_column_blob(handle, index);
        const int size = sqlite3_column_bytes(handle, index);
        // SQLite may hand back a null pointer for a zero-length value, so only a positive size is
        // copied and an empty text or blob keeps empty bytes.
        if (bytes != nullptr && size > 0) {
            value.bytes.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
        }
    }
    return value;
}

int storage_rank(int type) {
    switch (type) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return 1;
        case SQLITE_TEXT:
            return 2;
        default:
            // BLOB, and any other type code, ranks last.
            return 3;
    }
}

template <typename T>
int three_way(T left, T right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

// SQLite's order of two numbers: exact, an integer and a float included (its wider float holds
// every 64-bit integer).
int compare_numbers(const StoredValue& left, const StoredValue& right) {
    if (left.type == SQLITE_INTEGER && right.type == SQLITE_INTEGER) {
        return three_way(left.integer, right.integer);
    }
    const auto widen = [](const StoredValue& value) {
        return value.type == SQLITE_INTEGER ? static_cast<long double>(value.integer)
                                            : static_cast<long double>(value.real);
    };
    return three_way(widen(left), widen(right));
}

// SQLite's order of two values under the BINARY collation: NULL, numbers, text, blobs; text
// and blobs byte by byte, the shorter first when one begins the other.
int compare(const StoredValue& left, const StoredValue& right) {
    const int rank = storage_rank(left.type);
    if (const int ranks = three_way(rank, storage_rank(right.type)); ranks != 0) {
        return ranks;
    }
    if (rank == 0) {
        return 0;
    }
    if (rank == 1) {
        return compare_numbers(left, right);
    }
    const std::size_t common = std::min(left.bytes.size(), right.bytes.size());
    // memcmp is skipped when one side is empty; the lengths then decide, so an empty value sorts
    // before any non-empty value of the same class.
    if (common > 0) {
        if (const int bytes = std::memcmp(left.bytes.data(), right.bytes.data(), common);
            bytes != 0) {
            return bytes < 0 ? -1 : 1;
        }
    }
    return three_way(left.bytes.size(), right.bytes.size());
}

struct ValueLess {
    bool operator()(const StoredValue& left, const StoredValue& right) const {
        return compare(left, right) < 0;
    }
};

struct ColumnsLess {
    bool operator()(const RelatedEventColumns* left, const RelatedEventColumns* right) const {
        // Both sides are five-column arrays, so left's size bounds both; the first differing
        // column decides, e.g. equal source_hook, then app_name "a" before "b" puts left first.
        for (std::size_t i = 0; i < left->size(); ++i) {
            if (const int order = compare((*left)[i], (*right)[i]); order != 0) {
                return order < 0;
            }
        }
        return false;
    }
};

struct EndEvent {
    StoredValue ts;
    RelatedEventColumns columns;
};

using EventsById = std::map<StoredValue, EndEvent, ValueLess>;

// The IN list may name an id many times, but each event row comes back once; if two rows shared an
// id, emplace would keep the first.
DbResult<EventsById> read_end_events(Connection& connection, const std::string& thread_id) {
    auto statement = connection.prepare(kEndEvents);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto bound = statement->bind(1, std::string_view(thread_id)); !bound) {
        return std::unexpected(bound.error());
    }
    EventsById events;
    auto walked = for_each_row(*statement, [&](const Statement& row) {
        // Column 0 is the map key, 1 the time, and 2 to 6 the five compared columns in
        // RelatedEventColumns order.
        EndEvent event{.ts = stored_value(row, 1), .columns = {}};
        for (std::size_t i = 0; i < event.columns.size(); ++i) {
            event.columns[i] = stored_value(row, static_cast<int>(i) + 2);
        }
        events.emplace(stored_value(row, 0), std::move(event));
    });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return events;
}

// The events in the order the walk over the edges first meets their columns.
class DistinctWalk {
  public:
    explicit DistinctWalk(const EventsById& events) : events_(events) {}

    void add_edge(const StoredValue& from, const StoredValue& to) {
        // Ends are added in ascending order: an edge from event 7 to event 3 adds 3 then 7, and a
        // self-edge adds its event once.
        const int order = compare(to, from);
        add_end(order <= 0 ? to : from);
        if (order != 0) {
            add_end(order < 0 ? from : to);
        }
    }

    std::vector<const EndEvent*>& met() { return met_; }

  private:
    void add_end(const StoredValue& id) {
        // A NULL end matches no event, as in the equivalent join.
        if (id.type == SQLITE_NULL) {
            return;
        }
        const auto found = events_.find(id);
        // seen_ compares the pointed-to columns, not addresses, so a later event with identical
        // columns is dropped even under another id; an id missing from the map is ignored.
        if (found != events_.end() && seen_.insert(&found->second.columns).second) {
            met_.push_back(&found->second);
        }
    }

    const EventsById& events_;
    // Holds pointers into events_, so the map must outlive the walk.
    std::set<const RelatedEventColumns*, ColumnsLess> seen_;
    std::vector<const EndEvent*> met_;
};

}  // namespace

DbResult<std::vector<RelatedEventColumns>> related_events(Connection& connection,
                                                          const std::string& thread_id,
                                                          std::size_t limit) {
    auto events = read_end_events(connection, thread_id);
    if (!events) {
        return std::unexpected(events.error());
    }
    // The edges are walked only after the map is complete, so every end can be looked up.
    auto edges = connection.prepare(kEdgeEnds);
    if (!edges) {
        return std::unexpected(edges.error());
    }
    if (auto bound = edges->bind(1, std::string_view(thread_id)); !bound) {
        return std::unexpected(bound.error());
    }
    DistinctWalk walk(*events);
    auto walked = for_each_row(*edges, [&](const Statement& row) {
        walk.add_edge(stored_value(row, 0), stored_value(row, 1));
    });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    // Newest first; events of the same time keep the order the walk met them in.
    auto& met = walk.met();
    std::stable_sort(met.begin(), met.end(), [](const EndEvent* left, const EndEvent* right) {
        return compare(left->ts, right->ts) > 0;
    });
    std::vector<RelatedEventColumns> newest;
    for (const EndEvent* event : met) {
        // The check comes before the push, so at most limit rows are kept and a limit of 0 returns
        // nothing.
        if (newest.size() == limit) {
            break;
        }
        newest.push_back(event->columns);
    }
    return newest;
}

}  // namespace torlu::store
