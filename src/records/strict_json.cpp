#include "records/strict_json.h"

#include <algorithm>
#include <vector>

#include "records/json.h"

namespace torlu {
namespace {

enum class RepeatedKeys { KeepEach, LastWins };

// The ordinals, among the numbers of `text`, of those written "-0". nlohmann reads that as the
// integer 0 and drops the sign, so the builder needs to know them. Only meaningful for valid
// JSON; any other text fails the parse anyway.
std::vector<std::size_t> negative_zero_numbers(std::string_view text) {
    std::vector<std::size_t> found;
    if (text.find("-0") == std::string_view::npos) {
        return found;
    }
    std::size_t ordinal = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (in_string) {
            at += c == '\\' ? 2 : 1;
            in_string = c != '"';
            continue;
        }
        if (c == '"') {
            in_string = true;
            ++at;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() &&
               std::string_view("+-.0123456789eE").find(text[at]) != std::string_view::npos) {
            ++at;
        }
        if (text.substr(start, at - start) == "-0") {
            found.push_back(ordinal);
        }
        ++ordinal;
    }
    return found;
}

class DomSaxBuilder {
  public:
    DomSaxBuilder(std::size_t max_depth, RepeatedKeys repeats, std::string_view text)
        : max_depth_(max_depth), repeats_(repeats), negative_zeros_(negative_zero_numbers(text)) {}

    bool null() { return add(OrderedJson(nullptr)); }
    bool boolean(bool value) { return add(OrderedJson(value)); }
    bool number_integer(OrderedJson::number_integer_t value) {
        return add(next_is_negative_zero() ? OrderedJson(-0.0) : OrderedJson(value));
    }
    bool number_unsigned(OrderedJson::number_unsigned_t value) {
        next_is_negative_zero();
        return add(OrderedJson(value));
    }
    bool number_float(OrderedJson::number_float_t value, const std::string&) {
        next_is_negative_zero();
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

    bool next_is_negative_zero() {
        const std::size_t ordinal = numbers_seen_++;
        return std::binary_search(negative_zeros_.begin(), negative_zeros_.end(), ordinal);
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
        if (repeats_ == RepeatedKeys::LastWins) {
            OrderedJson& slot = (*parent)[std::move(pending_keys_.back())];
            slot = std::move(value);
            last_added_ = &slot;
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
    RepeatedKeys repeats_;
    std::vector<std::size_t> negative_zeros_;
    std::size_t numbers_seen_ = 0;
    OrderedJson root_;
    OrderedJson* last_added_ = nullptr;
    std::vector<OrderedJson*> stack_;
    std::vector<std::string> pending_keys_;
    std::string error_;
};

std::expected<OrderedJson, std::string> parse_with(std::string_view text, std::size_t max_depth,
                                                   RepeatedKeys repeats) {
    DomSaxBuilder builder(max_depth, repeats, text);
    OrderedJson::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    return builder.take();
}

}  // namespace

std::expected<OrderedJson, std::string> parse_strict_json(std::string_view text,
                                                          std::size_t max_depth) {
    // nlohmann skips a leading byte-order mark on its own; here it is content, hence an error.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected("expected value at line 1 column 1");
    }
    return parse_with(text, max_depth, RepeatedKeys::KeepEach);
}

std::expected<OrderedJson, std::string> parse_call_arguments(std::string_view text,
                                                             std::size_t max_depth) {
    return parse_with(text, max_depth, RepeatedKeys::LastWins);
}

}  // namespace torlu
