#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/json.h"
#include "records/parsed_json.h"
#include "store/sqlite.h"

// Reading what the collector recorded in `raw_events`, shared by the thread detail, the daily
// brief and the timeline.
namespace torlu::store {

// The capture sources the views tell apart; every other `source_hook` is a window event.
inline constexpr std::string_view kBrowserSource = "browser_mv3";
inline constexpr std::string_view kFileSource = "filesystem";
inline constexpr std::string_view kClipboardSource = "clipboard";

// The `payload_json` object of one event. Text that is not valid JSON, or JSON that is not an
// object, has no keys; a key whose value has another JSON type counts as absent.
class EventPayload {
  public:
    static EventPayload parse(std::string_view payload_json);

    std::optional<std::string> text(std::string_view key) const;
    std::optional<bool> flag(std::string_view key) const;
    // The clipboard transfer's length as shown: a text value as it is, a non-negative integer
    // as its decimal digits, anything else "?".
    std::string char_length_text() const;

  private:
    const OrderedJson* find(std::string_view key) const;

    ParsedJson value_{OrderedJson()};
};

// A text column as the views need it: TEXT storage holding valid UTF-8.
DbResult<std::string> read_event_text(const Statement& statement, int index);

// `count` neighbouring text columns from `first` on: the views use a row only when every one of
// them reads, and report the first that does not.
template <std::size_t count>
DbResult<std::array<std::string, count>> read_event_texts(const Statement& statement,
                                                          int first = 0) {
    std::array<std::string, count> texts;
    for (std::size_t offset = 0; offset < count; ++offset) {
        auto text = read_event_text(statement, first + static_cast<int>(offset));
        if (!text) {
            return std::unexpected(text.error());
        }
        texts[offset] = std::move(*text);
    }
    return texts;
}

}  // namespace torlu::store
