#include <string>

#include "store/detail/clipboard_snippet.h"
#include "store/detail/thread_items.h"
#include "store/detail/window_layout.h"
#include "store/threads/open_threads.h"
#include "store/work_memory_commands.h"

namespace torlu::store {
namespace {

std::string thread_query() {
    return "SELECT " + std::string(kWorkThreadColumns) +
           " FROM work_threads WHERE thread_id = ?1 LIMIT 1";
}

// An event belongs to the thread when it is either end of one of the thread's edges.
constexpr const char* kRelatedEventsQuery =
    "SELECT DISTINCT r.source_hook, r.app_name, r.window_title, r.entity_token, r.payload_json "
    "FROM raw_events r "
    "INNER JOIN thread_edges e ON r.event_id = e.to_event_id OR r.event_id = e.from_event_id "
    "WHERE e.thread_id = ?1 "
    "ORDER BY r.ts_utc DESC LIMIT 40";

// A failing query only leaves the event items out; the thread's own locations still count.
void add_related_events(Connection& connection, const std::string& thread_id, ThreadItems& items) {
    auto statement = connection.prepare(kRelatedEventsQuery);
    if (!statement || !statement->bind(1, std::string_view(thread_id))) {
        return;
    }
    items.add_event_rows(*statement);
}

}  // namespace

std::expected<ThreadDetail, std::string> get_thread_detail(Context& context,
                                                           const std::string& thread_id) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto statement = connection->prepare(thread_query());
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto thread = read_work_thread_row(*statement, {std::string_view(thread_id)}, context.clock);
    if (!thread) {
        return std::unexpected(thread.error());
    }

    ThreadItems gathered(*thread);
    add_related_events(*connection, thread_id, gathered);
    gathered.add_locations();
    gathered.add_fallback_item();
    const bool has_tabs = !gathered.tabs().empty();

    ThreadDetail detail;
    detail.lastClipboardSnippet = last_clipboard_snippet(*connection, gathered.items(), has_tabs);
    detail.windowLayout = window_layout(gathered.items(), has_tabs);
    detail.verifiedPill = thread->isHighStakes ? "Filtered & saved locally" : "Saved on this PC";
    detail.windowsAndFiles = std::move(gathered.items());
    detail.chromeTabs = std::move(gathered.tabs());
    detail.thread = std::move(*thread);
    return detail;
}

}  // namespace torlu::store
