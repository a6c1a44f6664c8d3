#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "records/json.h"
#include "records/parsed_json.h"

namespace torlu {
namespace {

// Json keeps its members in a std::map, OrderedJson in a vector of entries.
template <typename J>
constexpr bool kMembersInAMap = !requires(typename J::object_t & members) {
    members.pop_back();
};

template <typename J>
J& last_of(J& container) {
    if (container.is_array()) {
        return container.back();
    }
    auto& members = container.template get_ref<typename J::object_t&>();
    if constexpr (kMembersInAMap<J>) {
        return std::prev(members.end())->second;
    } else {
        return members.back().second;
    }
}

// Drops the last element, which is a scalar or an empty container: its own teardown then has
// nothing to move and asks for no memory.
template <typename J>
void drop_last_of(J& container) noexcept {
    if (container.is_array()) {
        container.template get_ref<typename J::array_t&>().pop_back();
        return;
    }
    auto& members = container.template get_ref<typename J::object_t&>();
    if constexpr (kMembersInAMap<J>) {
        members.erase(std::prev(members.end()));
    } else {
        members.pop_back();
    }
}

// Empties `value` from its deepest last element on. The way back up is kept in the value itself:
// going down into a container, the slot it leaves in its parent takes the parent's own way up,
// and the parent is held as the next step up. Every step is a move, or the drop of a scalar or an
// empty container, none of which asks for memory, and each value is visited once however deep it
// lies, so no stack grows with the depth either.
template <typename J>
void take_apart(J& value) noexcept {
    if (!value.is_structured()) {
        return;
    }
    J current = std::move(value);
    J above;  // null at the top
    while (true) {
        if (!current.empty()) {
            J& last = last_of(current);
            if (!last.is_structured() || last.empty()) {
                drop_last_of(current);
                continue;
            }
            J inner = std::move(last);
            last = std::move(above);
            above = std::move(current);
            current = std::move(inner);
            continue;
        }
        if (above.is_null()) {
            break;
        }
        // `current` is empty; its parent holds the way further up where `current` was.
        J further_up = std::move(last_of(above));
        drop_last_of(above);
        current = std::move(above);
        above = std::move(further_up);
    }
    value = std::move(current);
}

// Every element taken apart before it goes, so each one's own teardown finds it empty.
template <typename J, typename Elements>
void empty_elements(Elements& elements) noexcept {
    while (!elements.empty()) {
        if constexpr (std::is_same_v<Elements, typename J::array_t>) {
            take_apart(elements.back());
            elements.pop_back();
        } else if constexpr (kMembersInAMap<J>) {
            const auto last = std::prev(elements.end());
            take_apart(last->second);
            elements.erase(last);
        } else {
            take_apart(elements.back().second);
            elements.pop_back();
        }
    }
}

// The allocator of both kinds of value is std::allocator.
template <typename Held>
void free_held(Held* held) noexcept {
    if (held == nullptr) {
        return;
    }
    std::allocator<Held> allocator;
    std::allocator_traits<std::allocator<Held>>::destroy(allocator, held);
    std::allocator_traits<std::allocator<Held>>::deallocate(allocator, held, 1);
}

// Frees what a value of type `type` points to, as nlohmann does, but empties a container first.
// `Value` is the value's storage, whose type the library keeps private: it is only deduced here.
template <typename J, typename Value>
void free_value(Value& value, nlohmann::detail::value_t type) noexcept {
    using nlohmann::detail::value_t;
    switch (type) {
        case value_t::array:
            if (value.array != nullptr) {
                empty_elements<J>(*value.array);
            }
            free_held(value.array);
            break;
        case value_t::object:
            if (value.object != nullptr) {
                empty_elements<J>(*value.object);
            }
            free_held(value.object);
            break;
        case value_t::string:
            free_held(value.string);
            break;
        case value_t::binary:
            free_held(value.binary);
            break;
        default:
            break;
    }
}

}  // namespace

void take_apart_json(OrderedJson& value) noexcept {
    take_apart(value);
}

}  // namespace torlu

template <>
void nlohmann::ordered_json::json_value::destroy(nlohmann::ordered_json::value_t type) {
    torlu::free_value<nlohmann::ordered_json>(*this, type);
}

template <>
void nlohmann::json::json_value::destroy(nlohmann::json::value_t type) {
    torlu::free_value<nlohmann::json>(*this, type);
}
