#include "records/parsed_json.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "records/strict_json.h"

namespace torlu {
namespace {

JsonEntries& entries_of(OrderedJson& object) {
    return static_cast<JsonEntries&>(object.get_ref<OrderedJson::object_t&>());
}

OrderedJson& last_of(OrderedJson& container) {
    return container.is_array() ? container.back() : entries_of(container).back().second;
}

// Drops the last element, which is a scalar or an empty container: its own teardown then has
// nothing to move and asks for no memory.
void drop_last_of(OrderedJson& container) noexcept {
    if (container.is_array()) {
        container.get_ref<OrderedJson::array_t&>().pop_back();
    } else {
        entries_of(container).pop_back();
    }
}

}  // namespace

void take_apart_json(OrderedJson& value) noexcept {
    if (!value.is_structured()) {
        return;
    }
    // The way down to the container being emptied, held on the stack. A value deeper than it
    // holds keeps only the deeper end of its way; once that is used up, the way is walked again
    // from the top, where the last elements lead straight back down.
    constexpr std::size_t kRoom = 256;
    std::array<OrderedJson*, kRoom> way{};
    std::size_t depth = 0;
    bool way_starts_at_top = true;
    way[depth++] = &value;
    while (true) {
        if (depth == 0) {
            if (way_starts_at_top) {
                return;
            }
            way[depth++] = &value;
            way_starts_at_top = true;
        }
        OrderedJson& node = *way[depth - 1];
        if (node.empty()) {
            --depth;
            continue;
        }
        OrderedJson& last = last_of(node);
        if (!last.is_structured() || last.empty()) {
            drop_last_of(node);
            continue;
        }
        if (depth == kRoom) {
            constexpr std::size_t kKept = kRoom / 2;
            std::copy(way.end() - kKept, way.end(), way.begin());
            depth = kKept;
            way_starts_at_top = false;
        }
        way[depth++] = &last;
    }
}

}  // namespace torlu
