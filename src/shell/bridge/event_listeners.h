#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::shell {

// One page's event subscriptions, in the order they were made.
class EventListeners {
  public:
    struct Listener {
        std::int64_t event_id;
        std::int64_t handler;  // the page's callback id
    };

    // Answers the new subscription's event id, unique for the life of the page.
    std::int64_t listen(std::string event, std::int64_t handler);
    void unlisten(std::string_view event, std::int64_t event_id);
    std::vector<Listener> listeners_of(std::string_view event) const;
    // A new document starts with no subscriptions; ids keep counting so none is reused.
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        std::string event;
        Listener listener;
    };
    std::int64_t next_event_id_ = 1;
    std::vector<Entry> entries_;
};

}  // namespace torlu::shell
