/*
 * Opens a restore's locations on several threads at once. Repeats are dropped first, keeping the
 * first of each; then up to kOpensAtOnce workers, the caller among them, claim indexes from one
 * atomic counter, test each location with is_reachable_location and hand it to the opener. After
 * all are joined, the opened ones are gathered in input order. nothing_reopened_text words the
 * answer when none opened.
 */
#include "store/restore/open_locations.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "store/restore/recovery_text.h"

namespace torlu::store {
namespace {

// Exact text is compared, so "a/b" and "a/b/" both stay; {x, y, x} gives {x, y}.
std::vector<std::string> distinct_in_order(std::span<const std::string> locations) {
    std::vector<std::string> distinct;
    std::unordered_set<std::string> seen;
    for (const std::string& location : locations) {
        if (seen.insert(location).second) {
            distinct.push_back(location);
        }
    }
    return distinct;
}

}  // namespace

OpenedLocations open_locations(platform::Opener& opener, std::span<const std::string> locations) {
    const std::vector<std::string> distinct = distinct_in_order(locations);
    // One flag per location, each written by the one worker that took it.
    std::vector<char> opened(distinct.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each increment hands out a distinct index; a worker stops at the first index past the
        // end.
        for (std::size_t index = next++; index < distinct.size(); index = next++) {
            const std::string& location = distinct[index];
            // The reachability test comes first, so an unreachable location never reaches the
            // opener; a failed open leaves its flag at 0.
            opened[index] = is_reachable_location(location) && opener.open(location).has_value();
        }
    };
    std::vector<std::thread> workers;
    // For 0 or 1 locations no thread is started; for 3, two threads join the caller.
    const std::size_t count = std::min(kOpensAtOnce, distinct.size());
    // The calling thread is a worker too: a single location needs no thread.
    for (std::size_t started = 1; started < count; ++started) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the workers already running share the rest
        }
    }
    work();
    // The flags are read only after every join, which makes each worker's writes visible here.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // distinct counts every location tried, reachable or not.
    OpenedLocations result{.distinct = distinct.size(), .opened = {}};
    for (std::size_t index = 0; index < distinct.size(); ++index) {
        if (opened[index]) {
            result.opened.push_back(distinct[index]);
        }
    }
    return result;
}

std::string nothing_reopened_text(std::size_t distinct, bool recovery_text_copied) {
    std::string text = "Nothing could be reopened: ";
    // One location gets the singular sentence; 3 give "none of the 3 saved locations opened."
    text += distinct == 1 ? "the saved location did not open."
                          : "none of the " + std::to_string(distinct) + " saved locations opened.";
    text += " Files may have been moved or deleted, or no app is set to open them.";
    if (recovery_text_copied) {
        text +=
            " The thread's notes and every location are on your clipboard to find them by hand.";
    }
    return text;
}

}  // namespace torlu::store
