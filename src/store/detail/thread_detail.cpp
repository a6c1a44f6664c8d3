/*
 * Assembles a thread's detail on one connection. After the thread row is read, ThreadItems gathers
 * items from related events, then the thread's own locations, then a fallback; the order matters
 * because earlier entries win deduplication and the event cap. The clipboard snippet and layout
 * are computed from the gathered items before those are moved into the result.
 */
#include "store/detail/thread_detail.h"

#include <optional>
#include <string>

#include "records/text.h"
#include "store/detail/clipboard_snippet.h"
#include "store/detail/related_events.h"
#include "store/detail/thread_items.h"
#include "store/detail/window_layout.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

std::string thread_query() {
    return "SELECT " + std::string(kWorkThreadColumns) +
           " FROM work_threads WHERE thread_id = ?1 LIMIT 1";
}

// The newest events at either end of the thread's edges: at most this many rows.
constexpr std::size_t kRelatedEvents = 40;

// A row is used only when all five columns are text in valid UTF-8.
std::optional<std::array<std::string, 5>> event_texts(const RelatedEventColumns& columns) {
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A NULL, numeric or blob column, or text that is not valid UTF-8, drops the whole event.
        if (columns[i].type != SQLITE_TEXT || !text::is_valid_utf8(columns[i].bytes)) {
            return std::nullopt;
        }
        texts[i] = columns[i].bytes;
    }
    return texts;
}

// A failing read only leaves the event items out; the thread's own locations still count.
void add_related_events(Connection& connection, const std::string& thread_id, ThreadItems& items) {
    auto events = related_events(connection, thread_id, kRelatedEvents);
    if (!events) {
        return;
    }
    for (const RelatedEventColumns& columns : *events) {
        if (auto texts = event_texts(columns)) {
            items.add_event(*texts);
        }
    }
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
    // An error from this read ends the call; nothing else is read.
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
    // Both lines read the gathered items before the moves below empty them, so they must stay
    // above those moves.
    detail.lastClipboardSnippet = last_clipboard_snippet(*connection, gathered.items(), has_tabs);
    detail.windowLayout = window_layout(gathered.items(), has_tabs);
    detail.verifiedPill = thread->isHighStakes ? "Filtered & saved locally" : "Saved on this PC";
    detail.windowsAndFiles = std::move(gathered.items());
    detail.chromeTabs = std::move(gathered.tabs());
    detail.thread = std::move(*thread);
    return detail;
}

}  // namespace torlu::store
