/*
 * Picks one recent clipboard transfer to describe on a thread's detail. The 12 newest transfers,
 * the application's own excluded, are read into rows. choose_row takes the newest row whose text
 * mentions an app of the thread's windows, or Chrome when the thread has tabs; failing that it
 * takes the newest of all. describe then turns that row into source, target, length and window,
 * leaving the copied text out.
 */
#include "store/detail/clipboard_snippet.h"

#include <optional>

#include "records/text.h"
#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"
#include "store/self_exclusion.h"

namespace torlu::store {
namespace {

// The 12 newest transfers of any thread, the application's own left out.
std::string snippet_transfers_query() {
    return "SELECT app_name, window_title, payload_json FROM raw_events "
           "WHERE source_hook = 'clipboard' AND " +
           std::string(kOwnClipboardTransfers) + " ORDER BY ts_utc DESC LIMIT 12";
}

struct ClipboardRow {
    std::string app_name;
    std::string window_title;
    std::string payload_json;
};

DbResult<std::vector<ClipboardRow>> collect_thread_event_rows(Statement& statement) {
    std::vector<ClipboardRow> rows;
    auto walked = for_each_row(statement, [&](const Statement& row) {
        // A row with any column that is not valid UTF-8 text is skipped rather than reported, so
        // one bad transfer does not hide the others.
        if (auto texts = read_event_texts<3>(row)) {
            auto& [app_name, window_title, payload_json] = *texts;
            rows.push_back({std::move(app_name), std::move(window_title), std::move(payload_json)});
        }
    });
    if (!walked) {
        return std::unexpected(walked.error());
    }
    return rows;
}

bool row_fits(const ClipboardRow& row, const std::vector<std::string>& needles, bool has_tabs) {
    // Matching is a lowercase substring search over the three columns joined by spaces, so a
    // needle can also hit text inside the raw payload JSON.
    const std::string hay =
        text::to_lower(row.app_name + " " + row.window_title + " " + row.payload_json);
    for (const std::string& needle : needles) {
        // Empty needles are skipped because an empty string would be found in every row.
        if (!needle.empty() && hay.find(needle) != std::string::npos) {
            return true;
        }
    }
    return has_tabs && hay.find("chrome") != std::string::npos;
}

const ClipboardRow& choose_row(const std::vector<ClipboardRow>& rows,
                               const std::vector<WindowItem>& items, bool has_tabs) {
    std::vector<std::string> needles;
    needles.reserve(items.size());
    for (const WindowItem& item : items) {
        needles.push_back(text::to_lower(item.app));
    }
    for (const ClipboardRow& row : rows) {
        if (row_fits(row, needles, has_tabs)) {
            return row;
        }
    }
    // Only reached with a non-empty vector: last_clipboard_snippet returns before this when no
    // rows were read.
    return rows.front();
}

std::string describe(const ClipboardRow& row) {
    const EventPayload payload = EventPayload::parse(row.payload_json);
    const std::string source = friendly_app_name(payload.text("source_app").value_or(row.app_name));
    const std::string target = friendly_app_name(payload.text("target_app").value_or("app"));
    std::string window = sanitize_redaction_markers(row.window_title);
    // A title that sanitizing leaves empty is shown as a generic desktop window.
    if (window.empty()) {
        window = "Active desktop window";
    }
    return "Copied from " + source + " → " + target + " (" + payload.char_length_text() +
           " characters)\nWindow: " + window + "\nText hidden locally for privacy";
}

}  // namespace

std::string last_clipboard_snippet(Connection& connection, const std::vector<WindowItem>& items,
                                   bool has_tabs) {
    auto statement = connection.prepare(snippet_transfers_query());
    if (!statement) {
        return kNoClipboardSnippet;
    }
    // A query that fails halfway has no newest transfer to show, as one that fails at once.
    const auto rows = collect_thread_event_rows(*statement);
    if (!rows || rows->empty()) {
        return kNoClipboardSnippet;
    }
    return describe(choose_row(*rows, items, has_tabs));
}

}  // namespace torlu::store
