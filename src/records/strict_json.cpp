#include "records/strict_json.h"

#include <vector>

namespace torlu {
namespace {

class KeepingSaxBuilder {
  public:
    explicit KeepingSaxBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

    bool null() { return add(OrderedJson(nullptr)); }
    bool boolean(bool value) { return add(OrderedJson(value)); }
    bool number_integer(OrderedJson::number_integer_t value) { return add(OrderedJson(value)); }
    bool number_unsigned(OrderedJson::number_unsigned_t value) { return add(OrderedJson(value)); }
    bool number_float(OrderedJson::number_float_t value, const std::string&) {
        return add(OrderedJson(value));
    }
    bool string(std::string& value) { return add(OrderedJson(std::move(value))); }
    bool binary(OrderedJson::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(OrderedJson::object()); }
    bool key(std::string& key) {
        pending_keys_.back() = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(OrderedJson::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) {
        return fail(std::string(error.what()) + " at byte " + std::to_string(position));
    }

    std::expected<OrderedJson, std::string> take() {
        if (!error_.empty()) {
            return std::unexpected(error_);
        }
        return std::move(root_);
    }

  private:
    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    bool open(OrderedJson container) {
        if (stack_.size() + 1 >= max_depth_) {
            return fail("recursion limit exceeded");
        }
        if (!add(std::move(container))) {
            return false;
        }
        stack_.push_back(last_added_);
        pending_keys_.emplace_back();
        return true;
    }

    bool close() {
        stack_.pop_back();
        pending_keys_.pop_back();
        return true;
    }

    bool add(OrderedJson value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            last_added_ = &root_;
            return true;
        }
        OrderedJson* parent = stack_.back();
        if (parent->is_array()) {
            parent->push_back(std::move(value));
            last_added_ = &parent->back();
            return true;
        }
        // Bypass the map's own uniqueness so that repeated keys stay visible.
        auto& entries = parent->get_ref<OrderedJson::object_t&>();
        auto& vector = static_cast<JsonEntries&>(entries);
        vector.emplace_back(std::move(pending_keys_.back()), std::move(value));
        last_added_ = &vector.back().second;
        return true;
    }

    std::size_t max_depth_;
    OrderedJson root_;
    OrderedJson* last_added_ = nullptr;
    std::vector<OrderedJson*> stack_;
    std::vector<std::string> pending_keys_;
    std::string error_;
};

}  // namespace

std::expected<OrderedJson, std::string> parse_strict_json(std::string_view text,
                                                          std::size_t max_depth) {
    // nlohmann skips a leading byte-order mark on its own; here it is content, hence an error.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected("expected value at line 1 column 1");
    }
    KeepingSaxBuilder builder(max_depth);
    OrderedJson::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    return builder.take();
}

}  // namespace torlu
