#include "store/brief/brief_parts.h"
#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"

namespace torlu::store::brief {
namespace {

constexpr const char* kClipboardQuery =
    "SELECT event_id, app_name, window_title, payload_json, "
    "strftime('%H:%M', ts_utc, 'unixepoch', 'localtime') FROM raw_events "
    "WHERE source_hook = 'clipboard' "
    "AND lower(app_name) NOT LIKE '%orvane%' "
    "AND lower(window_title) NOT LIKE '%torlu tray%' "
    "AND lower(window_title) NOT LIKE '%orvane%' "
    "AND lower(payload_json) NOT LIKE '%orvane-torlu%' "
    "ORDER BY ts_utc DESC LIMIT 4";

// The transfer's apps and length; the copied text is never read.
std::optional<ClipboardItem> clipboard_item(const Statement& statement) {
    auto texts = read_event_texts<5>(statement);
    if (!texts) {
        return std::nullopt;
    }
    auto& [event_id, app_name, window_title, payload_json, time_of_day] = *texts;
    const EventPayload payload = EventPayload::parse(payload_json);
    ClipboardItem item;
    item.id = std::move(event_id);
    item.sourceApp = friendly_app_name(payload.text("source_app").value_or(app_name));
    item.targetApp = friendly_app_name(payload.text("target_app").value_or("app"));
    std::string window = sanitize_redaction_markers(window_title);
    item.preview = payload.char_length_text() + " chars copied in " + item.sourceApp + " — " +
                   (window.empty() ? item.targetApp : window);
    item.timestamp = std::move(time_of_day);
    return item;
}

std::vector<ClipboardItem> collect_brief_event_rows(Statement& statement) {
    std::vector<ClipboardItem> items;
    while (true) {
        auto row = statement.step();
        if (!row || !*row) {
            return items;
        }
        if (auto item = clipboard_item(statement)) {
            items.push_back(std::move(*item));
        }
    }
}

}  // namespace

std::vector<ClipboardItem> abandoned_clipboard(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return {};
    }
    auto statement = connection->prepare(kClipboardQuery);
    if (!statement) {
        return {};
    }
    return collect_brief_event_rows(*statement);
}

}  // namespace torlu::store::brief
