/*
 * Lists the newest clipboard transfers for the brief, each as one line naming its apps and the
 * copied length. abandoned_clipboard opens its own connection and prepares the query.
 * collect_brief_event_rows then walks the rows through clipboard_item, which turns each row into a
 * ClipboardItem or drops it. A failure to open, prepare or step yields an empty list rather than
 * an error.
 */
#include "store/brief/brief_parts.h"
#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"
#include "store/self_exclusion.h"

namespace torlu::store::brief {
namespace {

std::string abandoned_transfers_query() {
    // kOwnClipboardTransfers is appended to the WHERE clause as SQL text. SQLite formats the time
    // of day in local time, and the four rows come newest first.
    return "SELECT event_id, app_name, window_title, payload_json, "
           "strftime('%H:%M', ts_utc, 'unixepoch', 'localtime') FROM raw_events "
           "WHERE source_hook = 'clipboard' AND " +
           std::string(kOwnClipboardTransfers) + " ORDER BY ts_utc DESC LIMIT 4";
}

// The transfer's apps and length; the copied text is never read.
std::optional<ClipboardItem> clipboard_item(const Statement& statement) {
    // A row that yields no texts is left out, and the rest of the list still fills.
    auto texts = read_event_texts<5>(statement);
    if (!texts) {
        return std::nullopt;
    }
    auto& [event_id, app_name, window_title, payload_json, time_of_day] = *texts;
    const EventPayload payload = EventPayload::parse(payload_json);
    ClipboardItem item;
    item.id = std::move(event_id);
    item.sourceApp = friendly_app_name(payload.text("source_app").value_or(app_name));
    // A payload without a target app falls back to "app" before friendly_app_name sees it.
    item.targetApp = friendly_app_name(payload.text("target_app").value_or("app"));
    std::string window = sanitize_redaction_markers(window_title);
    // The window title is sanitized first. When the sanitized title is empty, the preview ends
    // with the target app's name instead, e.g. "42 chars copied in Editor — Mail".
    item.preview = payload.char_length_text() + " chars copied in " + item.sourceApp + " — " +
                   (window.empty() ? item.targetApp : window);
    item.timestamp = std::move(time_of_day);
    return item;
}

DbResult<std::vector<ClipboardItem>> collect_brief_event_rows(Statement& statement) {
    std::vector<ClipboardItem> items;
    auto walked = for_each_row(statement, [&](const Statement& row) {
        if (auto item = clipboard_item(row)) {
            items.push_back(std::move(*item));
        }
    });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return items;
}

}  // namespace

std::vector<ClipboardItem> abandoned_clipboard(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return {};
    }
    auto statement = connection->prepare(abandoned_transfers_query());
    if (!statement) {
        return {};
    }
    // A failed query leaves the list empty, whether it fails at once or halfway.
    return collect_brief_event_rows(*statement).value_or(std::vector<ClipboardItem>{});
}

}  // namespace torlu::store::brief
