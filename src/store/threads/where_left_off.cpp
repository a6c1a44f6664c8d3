/*
 * Picks the sentence that reminds the user where a thread stopped. A non-blank root goal wins.
 * Otherwise the text comes from the first chip, and its wording depends on whether that chip only
 * names a category and whether any location is a web address.
 */
#include <algorithm>
#include <string>

#include "records/text.h"
#include "store/display/display_helpers.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

// A first chip that only names the category says nothing about where the work stopped.
bool is_category_chip(const std::vector<ThreadChip>& chips) {
    // An empty chip list counts as category-only, so the front() calls below are never reached
    // with no chips.
    if (chips.empty()) {
        return true;
    }
    const std::string& label = chips.front().label;
    return label == "App" || label == "Files" || label == "Browser" || label == "Workspace";
}

bool has_web_location(const std::vector<std::string>& uris) {
    // Any URI starting with "http" counts, so https addresses do too.
    return std::ranges::any_of(
        uris, [](const std::string& uri) { return uri.size() >= 4 && uri.starts_with("http"); });
}

}  // namespace

std::string where_left_off_text(const WorkThread& thread) {
    if (!text::trim(thread.rootGoal).empty()) {
        // Only the blank check trims; the goal is returned exactly as stored.
        return thread.rootGoal;
    }
    if (is_category_chip(thread.chips)) {
        return "Pick back up on \"" + thread.title + "\".";
    }
    if (has_web_location(thread.locationUris)) {
        return "Pick up where you left off in " + thread.chips.front().label + " (" +
               std::to_string(thread.windowCount) + " saved).";
    }
    return "Review and wrap up " + thread.chips.front().label + " (" +
           category_label(thread.category) + ").";
}

}  // namespace torlu::store
