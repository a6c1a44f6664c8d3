/*
 * Builds the detail's window list and tab list for one thread. Events come first: browser events
 * become tabs keyed by URL, and other events become window items keyed by app and title. The
 * thread's locations then add web addresses as tabs and other paths as explorer items.
 * add_fallback_item, called last, adds one generic item only when nothing else did. The seen sets
 * are shared across all these steps, so a URL or key is added at most once.
 */
#include "store/detail/thread_items.h"

#include <string_view>

#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"

namespace torlu::store {
namespace {

// Event windows beyond this many are left out; the thread's own location paths never are.
constexpr std::size_t kMaxEventItems = 8;

bool is_web_address(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

void ThreadItems::add_event(const std::array<std::string, 5>& columns) {
    const auto& [source_hook, app_name, title, entity_token, payload_json] = columns;
    if (source_hook == kBrowserSource) {
        add_browser_event(title, payload_json);
    } else {
        add_window_event(source_hook, app_name, title, payload_json);
    }
}

void ThreadItems::add_browser_event(const std::string& title, const std::string& payload_json) {
    const EventPayload payload = EventPayload::parse(payload_json);
    std::string url = payload.text("url").value_or("");
    // An event with no url is dropped, and a url already seen from an earlier, newer event is
    // skipped.
    if (url.empty() || !seen_urls_.insert(url).second) {
        return;
    }
    std::string domain = payload.text("domain").value_or("web");
    tabs_.push_back(ChromeTab{.title = title.empty() ? domain : title,
                              .domain = domain,
                              .url = std::move(url),
                              .dirtyForm = payload.flag("dirty_form").value_or(false)});
}

void ThreadItems::add_window_event(const std::string& source_hook, const std::string& app_name,
                                   const std::string& title, const std::string& payload_json) {
    const EventPayload payload = EventPayload::parse(payload_json);
    // path wins over file_path, and the app name stands in when neither is text.
    std::string path_or_process =
        payload.text("path").or_else([&] { return payload.text("file_path"); }).value_or(app_name);
    // The key is recorded even when the cap drops the row.
    const bool is_new = seen_item_keys_.insert(app_name + "::" + title).second;
    // Once eight items exist, later events add nothing; location paths, added afterwards, are not
    // held to this cap.
    if (!is_new || items_.size() >= kMaxEventItems) {
        return;
    }
    items_.push_back(WindowItem{.app = app_name,
                                .title = title.empty() ? thread_.title : title,
                                .pathOrProcess = std::move(path_or_process),
                                .kind = source_hook});
}

void ThreadItems::add_locations() {
    for (const std::string& uri : thread_.locationUris) {
        if (is_web_address(uri)) {
            add_location_address(uri);
        } else {
            add_location_path(uri);
        }
    }
}

void ThreadItems::add_location_address(const std::string& uri) {
    if (!seen_urls_.insert(uri).second) {
        return;
    }
    std::string host(address_host_and_port(uri));
    tabs_.push_back(ChromeTab{.title = host, .domain = host, .url = uri, .dirtyForm = false});
}

void ThreadItems::add_location_path(const std::string& uri) {
    if (!seen_item_keys_.insert(uri).second) {
        return;
    }
    items_.push_back(WindowItem{.app = "explorer",
                                .title = std::string(last_path_part(uri)),
                                .pathOrProcess = uri,
                                .kind = "filesystem"});
}

void ThreadItems::add_fallback_item() {
    if (!items_.empty()) {
        return;
    }
    // A category containing "browser" gets a Chrome item; any other category gets a Windows item.
    const bool browser = thread_.category.find("browser") != std::string::npos;
    items_.push_back(
        WindowItem{.app = browser ? "Chrome" : "Windows",
                   .title = thread_.title,
                   .pathOrProcess = category_label(thread_.category) + " · Active session",
                   .kind = "accessibility"});
}

}  // namespace torlu::store
