#pragma once

#include <vector>

namespace torlu::testing {

// One field of every item, in order, so that a test compares a list by the field it looks at.
template <typename Item, typename Field>
std::vector<Field> map_field(const std::vector<Item>& items, Field Item::*field) {
    std::vector<Field> out;
    out.reserve(items.size());
    for (const Item& item : items) {
        out.push_back(item.*field);
    }
    return out;
}

}  // namespace torlu::testing
