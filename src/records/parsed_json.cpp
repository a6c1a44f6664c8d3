#include "records/parsed_json.h"

#include <utility>

#include "records/strict_json.h"

namespace torlu {
namespace {

OrderedJson& last_of(OrderedJson& container) {
    return container.is_array() ? container.back() : object_entries(container).back().second;
}

// Drops the last element, which is a scalar or an empty container: its own teardown then has
// nothing to move and asks for no memory.
void drop_last_of(OrderedJson& container) noexcept {
    if (container.is_array()) {
        container.get_ref<OrderedJson::array_t&>().pop_back();
    } else {
        object_entries(container).pop_back();
    }
}

}  // namespace

void take_apart_json(OrderedJson& value) noexcept {
    if (!value.is_structured()) {
        return;
    }
    // The way back up is kept in the value itself: going down into a container, the slot it
    // leaves in its parent takes the parent's own way up, and the parent is held as the next
    // step up. Every step is a move, or the drop of a scalar or an empty container, none of which
    // asks for memory, and each value is visited once however deep it lies.
    OrderedJson current = std::move(value);
    OrderedJson above;  // null at the top
    while (true) {
        if (!current.empty()) {
            OrderedJson& last = last_of(current);
            if (!last.is_structured() || last.empty()) {
                drop_last_of(current);
                continue;
            }
            OrderedJson inner = std::move(last);
            last = std::move(above);
            above = std::move(current);
            current = std::move(inner);
            continue;
        }
        if (above.is_null()) {
            break;
        }
        // `current` is empty; its parent holds the way further up where `current` was.
        OrderedJson further_up = std::move(last_of(above));
        drop_last_of(above);
        current = std::move(above);
        above = std::move(further_up);
    }
    value = std::move(current);
}

}  // namespace torlu
