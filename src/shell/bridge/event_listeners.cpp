/*
 * Keeps one page's event subscriptions as a flat, linearly searched list; listen draws ids from a
 * counter that clear never resets.
 */
#include "shell/bridge/event_listeners.h"

#include <algorithm>

namespace torlu::shell {

std::int64_t EventListeners::listen(std::string event, std::int64_t handler) {
    const std::int64_t id = next_event_id_++;
    entries_.push_back({std::move(event), {id, handler}});
    return id;
}

void EventListeners::unlisten(std::string_view event, std::int64_t event_id) {
    // Both the name and the id must match, so an unknown pair or a repeated call removes nothing.
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.event == event && entry.listener.event_id == event_id;
    });
}

std::vector<EventListeners::Listener> EventListeners::listeners_of(std::string_view event) const {
    std::vector<Listener> found;
    for (const Entry& entry : entries_) {
        if (entry.event == event) {
            found.push_back(entry.listener);
        }
    }
    return found;
}

}  // namespace torlu::shell
