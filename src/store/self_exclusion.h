#pragma once

#include <string_view>

// The application's own windows and processes are never the user's work. Every query over what
// the collector recorded leaves them out by one of these sets, each written once: a query joins
// its set with AND, and an index that serves a set is built from the same text, since the planner
// uses a partial index only for a query that repeats its condition. SQL's lower() folds ASCII
// letters only.
namespace torlu::store {

// Thread titles, in every thread list, bucket, recap and hand-off.
inline constexpr std::string_view kOwnThreadTitles =
    "lower(title) NOT LIKE '%orvanetorlu.collector%' "
    "AND lower(title) NOT LIKE '%orvane-torlu-desktop%' "
    "AND lower(title) NOT LIKE '%orvane~1.exe%'";

// Thread titles, in the health card's counts of open threads and the index that answers them.
inline constexpr std::string_view kOwnThreadTitlesInCounts = "lower(title) NOT LIKE '%orvane%'";

// Clipboard transfers, in the thread detail's snippet and the brief's clipboard list.
inline constexpr std::string_view kOwnClipboardTransfers =
    "lower(app_name) NOT LIKE '%orvane%' "
    "AND lower(window_title) NOT LIKE '%torlu tray%' "
    "AND lower(window_title) NOT LIKE '%orvane%' "
    "AND lower(payload_json) NOT LIKE '%orvane-torlu%'";

// Events of the timeline.
inline constexpr std::string_view kOwnTimelineEvents =
    "lower(app_name) NOT LIKE '%orvane%' "
    "AND lower(window_title) NOT LIKE '%torlu tray%' "
    "AND lower(window_title) NOT LIKE '%torlu by orvane%'";

// Events the ask command's local recall reads for links.
inline constexpr std::string_view kOwnRecallEvents =
    "lower(app_name) NOT LIKE '%orvane%' "
    "AND lower(window_title) NOT LIKE '%torlu tray%'";

}  // namespace torlu::store
