#pragma once

#include <utility>

#include "records/json.h"

namespace torlu {

// Frees a value from its deepest last element on, asking for no memory. nlohmann's own teardown
// of a container first moves its elements into a list as long as the container, so freeing a
// large value where memory has just run out would throw inside a destructor, which ends the
// process. Leaves `value` an empty container, or the scalar it was.
void take_apart_json(OrderedJson& value) noexcept;

// A value read from outside text (a file, a page's arguments, a service's answer), which can be
// as large as the text allows, or any other value that large (an answer on its way out): it is
// freed by `take_apart_json`, so dropping it never asks for memory. Copies of parts of it are
// ordinary values.
class ParsedJson {
  public:
    ParsedJson() : value_(OrderedJson::object()) {}
    ParsedJson(OrderedJson value) noexcept : value_(std::move(value)) {}  // NOLINT: implicit
    ParsedJson(const ParsedJson&) = default;
    ParsedJson(ParsedJson&& other) noexcept : value_(std::move(other.value_)) {}
    ParsedJson& operator=(ParsedJson other) noexcept {
        take_apart_json(value_);
        value_.swap(other.value_);
        return *this;
    }
    ~ParsedJson() { take_apart_json(value_); }

    OrderedJson& json() { return value_; }
    const OrderedJson& json() const { return value_; }

  private:
    OrderedJson value_;
};

}  // namespace torlu
