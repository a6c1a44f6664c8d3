/*
 * Builds the brief's two thread lists and its recovery estimate. priority_queue draws on
 * query_open_threads, and recap_items draws on recently updated threads of any status. Both keep
 * only the first thread seen for each thread_key and stop at four, so a later duplicate never
 * displaces an earlier one. age_label gives the recap's time labels, and recovery_minutes_saved
 * gives the stats' minutes.
 */
#include <algorithm>
#include <limits>
#include <set>

#include "records/text.h"
#include "store/brief/brief_parts.h"
#include "store/threads/open_threads.h"

namespace torlu::store::brief {
namespace {

constexpr std::size_t kMaxListed = 4;
// This many candidates are fetched before duplicates by key are dropped. With fewer than four
// distinct keys among them, the queue comes out shorter.
constexpr std::int64_t kQueueCandidates = 30;
constexpr std::uint64_t kMaxWindowsPerThread = 6;
constexpr std::uint64_t kMinutesPerWindow = 5;
constexpr std::uint64_t kMinRecoveryMinutes = 15;

std::string recap_query() {
    return "SELECT " + std::string(kWorkThreadColumns) + " FROM work_threads WHERE " +
           std::string(kOwnThreadTitles) + " ORDER BY updated_at DESC LIMIT 20";
}

// The 20 most recently updated threads, whatever their status or snooze.
std::vector<WorkThread> recent_threads(Context& context) {
    std::vector<WorkThread> threads;
    auto connection = context.database.open();
    if (!connection) {
        return threads;
    }
    auto statement = connection->prepare(recap_query());
    if (!statement) {
        return threads;
    }
    auto walked = for_each_row(*statement, [&](const Statement& row) {
        if (auto columns = read_work_thread_columns(row)) {
            threads.push_back(build_work_thread(std::move(*columns), context.clock));
        }
    });
    // A recap cut short would show older threads as the latest ones: a failed query shows none.
    if (!walked) {
        return {};
    }
    return threads;
}

// Saturates instead of overflowing. An overflow can only happen when the true difference lies
// beyond the int64 range in the direction opposite to earlier's sign. So a negative earlier gives
// the maximum and any other earlier gives the minimum.
std::int64_t saturating_difference(std::int64_t later, std::int64_t earlier) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(later, earlier, &difference)) {
        return earlier < 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

}  // namespace

std::string thread_key(const WorkThread& thread) {
    const std::string_view title = thread.title;
    // "Report draft - Docs" gives "report draft". A title without " - " is used whole, because
    // find returns npos and substr then takes the full title.
    return text::to_lower(text::trim(title.substr(0, title.find(" - "))));
}

std::vector<WorkThread> priority_queue(Context& context) {
    std::vector<WorkThread> queue;
    std::set<std::string> keys;
    for (const WorkThread& thread : query_open_threads(context, kQueueCandidates, 0.0)) {
        if (!keys.insert(thread_key(thread)).second) {
            continue;
        }
        queue.push_back(clone_work_thread(thread));
        if (queue.size() == kMaxListed) {
            break;
        }
    }
    return queue;
}

std::string age_label(std::int64_t now, std::int64_t updated_at) {
    const std::int64_t age = saturating_difference(now, updated_at);
    if (age < 3600) {
        // Ages under an hour show at least one minute, so an update less than a minute old reads
        // "1m ago", as does one in the future (negative age). 150 seconds reads "2m ago".
        return std::to_string(std::max<std::int64_t>(1, std::max<std::int64_t>(age, 0) / 60)) +
               "m ago";
    }
    if (age < 86400) {
        return std::to_string(age / 3600) + "h ago";
    }
    // Any age of a day or more reads "Yesterday", however old.
    return "Yesterday";
}

std::vector<RecapItem> recap_items(Context& context) {
    std::vector<RecapItem> items;
    std::set<std::string> keys;
    const std::int64_t now = context.clock.now_unix();
    for (const WorkThread& thread : recent_threads(context)) {
        if (!keys.insert(thread_key(thread)).second) {
            continue;
        }
        items.push_back(RecapItem{
            .threadId = thread.threadId,
            .title = thread.title,
            .whereLeftOff = thread.summary,
            .goalReminder = where_left_off_text(thread),
            .timeLabel = age_label(now, thread.updatedAt),
            .primaryUri = thread.locationUris.empty() ? std::string() : thread.locationUris.front(),
            .itemCount = thread.windowCount});
        if (items.size() == kMaxListed) {
            break;
        }
    }
    return items;
}

std::uint64_t recovery_minutes_saved(const std::vector<WorkThread>& queue) {
    std::uint64_t windows = 0;
    for (const WorkThread& thread : queue) {
        windows += std::min(thread.windowCount, kMaxWindowsPerThread);
    }
    // Threads with 2, 9 and 1 windows count 2 + 6 + 1 = 9 windows, or 45 minutes. An empty queue
    // still reports 15.
    return std::max(kMinutesPerWindow * windows, kMinRecoveryMinutes);
}

}  // namespace torlu::store::brief
