#pragma once

#include <utility>

#include "records/json.h"

namespace torlu {

// Empties a value from its deepest last element on, asking for no memory; every value's own
// teardown does the same (json.h). Leaves `value` an empty container, or the scalar it was.
void take_apart_json(OrderedJson& value) noexcept;

// A value read from outside text (a file, a page's arguments, a service's answer), which can be
// as large as the text allows, or any other value that large (an answer on its way out): it is
// taken apart before it goes, as every value is. Copies of parts of it are ordinary values.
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
