/*
 * Builds the fixed preview boxes from a thread's items. Box w1 always exists and shows the first
 * item's app; the box or boxes after it depend on has_tabs.
 */
#include "store/detail/window_layout.h"

namespace torlu::store {

std::vector<WindowLayoutItem> window_layout(const std::vector<WindowItem>& items, bool has_tabs) {
    std::vector<WindowLayoutItem> boxes;
    // An empty item list still yields w1, with an empty app name.
    const std::string first_app = items.empty() ? std::string() : items.front().app;
    boxes.push_back({"w1", first_app, 4.0, 8.0, 58.0, 84.0, true});
    if (has_tabs) {
        boxes.push_back({"w2", "chrome", 64.0, 8.0, 32.0, 48.0, false});
        boxes.push_back({"w3", "pwsh", 64.0, 59.0, 32.0, 33.0, false});
    } else if (items.size() >= 2) {
        boxes.push_back({"w2", items[1].app, 64.0, 8.0, 32.0, 84.0, false});
    }
    return boxes;
}

}  // namespace torlu::store
