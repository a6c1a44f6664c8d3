/*
 * Fills the list of places to reopen while keeping it to four entries. Marking a place as seen is
 * a separate step from adding it.
 */
#include "cloud/ask/direct_links.h"

#include <algorithm>

#include "store/display/display_helpers.h"

namespace torlu::cloud {

// A link past the fourth is dropped; callers call mark_seen first.
void DirectLinks::append(DirectLink link) {
    if (!full()) {
        links_.push_back(std::move(link));
    }
}

void DirectLinks::top_up_from(const std::vector<std::string>& uris) {
    // With [a, a, b, c, d], the repeated a uses up a slot and d is never reached.
    const std::size_t looked_at = std::min(uris.size(), kMaxLinks);
    for (std::size_t index = 0; index < looked_at && !full(); ++index) {
        const std::string& uri = uris[index];
        if (!mark_seen(uri)) {
            continue;
        }
        auto [label, kind] = store::location_label(uri);
        links_.push_back({std::move(label), uri, std::move(kind)});
    }
}

}  // namespace torlu::cloud
