#include "cloud/ask/recall_events.h"

#include <algorithm>
#include <array>
#include <optional>

#include "records/text.h"
#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"
#include "store/self_exclusion.h"

namespace torlu::cloud {
namespace {

// Newest first through the time index; the patterns fold ASCII only, as SQL's lower() does.
std::string recent_events_query() {
    return "SELECT source_hook, window_title, payload_json FROM raw_events WHERE " +
           std::string(store::kOwnRecallEvents) + " ORDER BY ts_utc DESC LIMIT 400";
}

// Browser tab titles are long; the answer card has room for this many characters.
constexpr std::size_t kTabTitleChars = 38;

bool mentions_any(const std::string& window_title, const std::string& payload_json,
                  const std::vector<std::string>& tokens) {
    const std::string haystack = text::to_lower(window_title + " " + payload_json);
    return std::ranges::any_of(
        tokens, [&](const std::string& token) { return haystack.find(token) != haystack.npos; });
}

// The first of "url", "file_path" and "path" that holds a string; an empty one ends the search.
std::optional<std::string> event_place(const std::string& payload_json) {
    const auto payload = store::EventPayload::parse(payload_json);
    for (std::string_view key : {"url", "file_path", "path"}) {
        if (auto place = payload.text(key)) {
            if (place->empty()) {
                return std::nullopt;
            }
            return place;
        }
    }
    return std::nullopt;
}

DirectLink event_link(const std::string& source_hook, const std::string& window_title,
                      std::string uri) {
    auto [label, kind] = store::location_label(uri);
    if (source_hook == store::kBrowserSource && !text::trim(window_title).empty()) {
        label = std::string(text::first_chars(window_title, kTabTitleChars));
    }
    return {std::move(label), std::move(uri), std::move(kind)};
}

}  // namespace

void add_event_links(store::Database& database, const std::vector<std::string>& tokens,
                     DirectLinks& links) {
    auto connection = database.open();
    if (!connection) {
        return;
    }
    auto statement = connection->prepare(recent_events_query());
    if (!statement) {
        return;
    }
    auto walked = store::for_each_row(*statement, [&](const store::Statement& row) {
        auto texts = store::read_event_texts<3>(row);
        if (!texts) {
            return;
        }
        auto& [source_hook, window_title, payload_json] = *texts;
        if (!mentions_any(window_title, payload_json, tokens)) {
            return;
        }
        auto place = event_place(payload_json);
        if (!place || !links.mark_seen(*place) || links.full()) {
            return;
        }
        links.append(event_link(source_hook, window_title, std::move(*place)));
    });
    // A failed step ends the scan; the links found before it stay.
    (void)walked;
}

}  // namespace torlu::cloud
