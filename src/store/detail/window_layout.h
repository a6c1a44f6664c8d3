#pragma once

#include <vector>

#include "records/work_memory_views.h"

namespace torlu::store {

// The fixed preview boxes: the first item as the active window, then either the browser and a
// terminal (when the thread has tabs) or the second item.
std::vector<WindowLayoutItem> window_layout(const std::vector<WindowItem>& items, bool has_tabs);

}  // namespace torlu::store
