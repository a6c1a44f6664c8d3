#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "records/work_memory_views.h"

namespace torlu::store {

// The windows, files and tabs of one thread, de-duplicated while they are gathered.
class ThreadItems {
  public:
    explicit ThreadItems(const WorkThread& thread) : thread_(thread) {}

    // One event's (source_hook, app_name, window_title, entity_token, payload_json); events
    // come newest first.
    void add_event(const std::array<std::string, 5>& columns);
    void add_locations();
    // Guarantees at least one item, so the layout always has its first box.
    void add_fallback_item();

    std::vector<WindowItem>& items() { return items_; }
    std::vector<ChromeTab>& tabs() { return tabs_; }

  private:
    void add_browser_event(const std::string& title, const std::string& payload_json);
    void add_window_event(const std::string& source_hook, const std::string& app_name,
                          const std::string& title, const std::string& payload_json);
    void add_location_address(const std::string& uri);
    void add_location_path(const std::string& uri);

    const WorkThread& thread_;
    std::vector<WindowItem> items_;
    std::vector<ChromeTab> tabs_;
    std::set<std::string> seen_urls_;
    // Window keys ("app::title") and raw location paths share one set.
    std::set<std::string> seen_item_keys_;
};

}  // namespace torlu::store
