#include "records/strict_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/memory_reserve.h"
#include "records/json.h"
#include "records/json_text_outline.h"

namespace torlu {
namespace {

enum class RepeatedKeys { KeepEach, LastWins };

// The library's message without its own tag ("[json.exception.parse_error.101] "), which tells a
// user nothing: "parse error at line 41, column 5: … at byte 1234".
std::string describe_parse_error(std::size_t position, const nlohmann::detail::exception& error) {
    std::string_view message = error.what();
    if (message.starts_with("[json.exception.")) {
        if (const auto tag_end = message.find("] "); tag_end != std::string_view::npos) {
            message.remove_prefix(tag_end + 2);
        }
    }
    return std::string(message) + " at byte " + std::to_string(position);
}

// Reads without building anything, for the text of the first error alone.
class ErrorOnlySax : public nlohmann::json_sax<OrderedJson> {
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        error_ = describe_parse_error(position, error);
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    std::string error_;
};

// nlohmann's lexer takes a NUL byte for the end of the input, so whatever follows a complete value
// after a NUL went unread. A text that read well can hold a NUL only there (in a string it is
// refused, inside a value it ends the value too early). It gets the error any other control byte
// gets in its place: the same text read with U+0001 there, naming U+0000.
std::string trailing_nul_error(std::string_view text, std::size_t nul) {
    std::string probe(text.substr(0, nul));
    probe += '\x01';
    ErrorOnlySax sax;
    OrderedJson::sax_parse(probe, &sax, nlohmann::detail::input_format_t::json, true);
    std::string error = sax.error();
    constexpr std::string_view kShown = "<U+0001>";
    if (const std::size_t at = error.rfind(kShown); at != std::string::npos) {
        error.replace(at, kShown.size(), "<U+0000>");
    }
    return error;
}

// Marks each entry whose key an earlier entry has and moves its value to that first place. Each key
// is hashed once into an open-addressing table of first places. A slot holds a first place plus
// one (0: empty) in its low `place_width` bits and the top bits of its key's hash above them,
// which spares most probes a visit to the entry; a small slot keeps the table in the cache.
template <typename Slot>
bool mark_repeats(JsonEntries& entries, std::vector<bool>& repeated, unsigned place_width) {
    const std::size_t count = entries.size();
    std::size_t capacity = 4;
    while (capacity < count + count / 2) {
        capacity *= 2;
    }
    const std::size_t mask = capacity - 1;
    constexpr unsigned slot_width = std::numeric_limits<Slot>::digits;
    const Slot place_bits =
        place_width >= slot_width ? ~Slot{0} : static_cast<Slot>((Slot{1} << place_width) - 1);
    std::vector<Slot> slots(capacity, 0);
    bool any_repeated = false;
    const std::hash<std::string_view> hash;
    // The slot a key goes to is a random place in a table larger than the cache: the hashes of
    // the next keys are taken ahead and their slots fetched meanwhile.
    constexpr std::size_t kAhead = 16;
    std::array<std::uint64_t, kAhead> ahead{};
    const auto look_ahead = [&](std::size_t at) {
        ahead[at % kAhead] = static_cast<std::uint64_t>(hash(entries[at].first));
        __builtin_prefetch(&slots[ahead[at % kAhead] & mask]);
    };
    for (std::size_t at = 0; at < std::min(count, kAhead); ++at) {
        look_ahead(at);
    }
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view key = entries[at].first;
        const std::uint64_t key_hash = ahead[at % kAhead];
        if (at + kAhead < count) {
            look_ahead(at + kAhead);
        }
        const Slot tag = static_cast<Slot>(key_hash >> (64 - slot_width)) & ~place_bits;
        for (std::size_t slot = key_hash & mask;; slot = (slot + 1) & mask) {
            const Slot held = slots[slot];
            if (held == 0) {
                slots[slot] = static_cast<Slot>(tag | (at + 1));
                break;
            }
            if ((held & ~place_bits) != tag) {
                continue;
            }
            auto& first_place = entries[(held & place_bits) - 1];
            if (first_place.first == key) {
                // The value it replaces goes first, where freeing it cannot ask for memory.
                take_apart_json(first_place.second);
                first_place.second = std::move(entries[at].second);
                repeated[at] = true;
                any_repeated = true;
                break;
            }
        }
    }
    return any_repeated;
}

// Folds each repeated key of a finished object into its first place with its last value, in one
// pass. Looking each key up among all earlier entries as it arrived made an argument of many keys
// cost time growing with the square of their number.
void keep_last_of_each_key(JsonEntries& entries) {
    const std::size_t count = entries.size();
    if (count < 2) {
        return;
    }
    std::vector<bool> repeated(count, false);
    constexpr std::size_t kSmallPlaces = (std::size_t{1} << 24) - 1;
    const bool any_repeated =
        count < kSmallPlaces
            ? mark_repeats<std::uint32_t>(entries, repeated, 24)
            : mark_repeats<std::uint64_t>(
                  entries, repeated, count < std::numeric_limits<std::uint32_t>::max() ? 32 : 64);
    if (!any_repeated) {
        return;
    }
    // The keys are const inside the map's pairs: an entry moves by being made anew in the slot of
    // one that is gone, as the map's own erase does it.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < count; ++at) {
        if (repeated[at]) {
            continue;
        }
        if (kept != at) {
            // The key is copied before anything is destroyed: a copy that runs out of memory
            // then leaves every entry whole for the unwinding.
            std::string key = entries[at].first;
            std::destroy_at(&entries[kept]);
            std::construct_at(&entries[kept], std::piecewise_construct,
                              std::forward_as_tuple(std::move(key)),
                              std::forward_as_tuple(std::move(entries[at].second)));
        }
        ++kept;
    }
    while (entries.size() > kept) {
        entries.pop_back();
    }
}

class DomSaxBuilder {
  public:
    DomSaxBuilder(std::size_t max_depth, RepeatedKeys repeats, std::string_view text)
        : max_depth_(max_depth), repeats_(repeats), outline_(outline_json_text(text, max_depth)) {}
    DomSaxBuilder(const DomSaxBuilder&) = delete;
    DomSaxBuilder& operator=(const DomSaxBuilder&) = delete;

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
        return fail(describe_parse_error(position, error));
    }

    std::expected<ParsedJson, std::string> take() {
        if (!error_.empty()) {
            return std::unexpected(error_);
        }
        return std::move(root_.json());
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
        return std::binary_search(outline_.negative_zeros.begin(), outline_.negative_zeros.end(),
                                  ordinal);
    }

    bool open(OrderedJson container) {
        if (stack_.size() + 1 >= max_depth_) {
            return fail("recursion limit exceeded");
        }
        if (container.is_object() && objects_seen_ < outline_.object_sizes.size()) {
            object_entries(container).reserve(outline_.object_sizes[objects_seen_++]);
        }
        stack_.push_back(place(std::move(container)));
        pending_keys_.emplace_back();
        return true;
    }

    bool close() {
        if (repeats_ == RepeatedKeys::LastWins && stack_.back()->is_object()) {
            keep_last_of_each_key(object_entries(*stack_.back()));
        }
        stack_.pop_back();
        pending_keys_.pop_back();
        return true;
    }

    bool add(OrderedJson value) {
        place(std::move(value));
        return true;
    }

    // Where the value now lies; it stays there while it is open, since its parent takes nothing
    // else until it is closed.
    OrderedJson* place(OrderedJson value) {
        if (stack_.empty()) {
            root_.json() = std::move(value);
            return &root_.json();
        }
        OrderedJson* parent = stack_.back();
        if (parent->is_array()) {
            parent->push_back(std::move(value));
            return &parent->back();
        }
        // Past the map's own uniqueness, so that repeated keys stay visible where they are kept;
        // where the last value wins, the object folds them once it is closed.
        auto& entries = object_entries(*parent);
        entries.emplace_back(std::move(pending_keys_.back()), std::move(value));
        return &entries.back().second;
    }

    std::size_t max_depth_;
    RepeatedKeys repeats_;
    JsonTextOutline outline_;
    std::size_t numbers_seen_ = 0;
    std::size_t objects_seen_ = 0;
    // A value left unread (the parse failed, or memory ran out) goes with the builder.
    ParsedJson root_{OrderedJson()};
    std::vector<OrderedJson*> stack_;
    std::vector<std::string> pending_keys_;
    std::string error_;
};

std::expected<ParsedJson, std::string> parse_with(std::string_view text, std::size_t max_depth,
                                                  RepeatedKeys repeats) {
    // A text too large for the memory left is as unreadable as a broken one: the caller answers
    // it as such, and the process lives on.
    try {
        DomSaxBuilder builder(max_depth, repeats, text);
        const bool read =
            OrderedJson::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
        if (const std::size_t nul = text.find('\0'); read && nul != std::string_view::npos) {
            return std::unexpected(trailing_nul_error(text, nul));
        }
        return builder.take();
    } catch (const std::bad_alloc&) {
        // What the parse had built is freed by now, with the room the reserve gave up.
        platform::retake_memory_reserve();
        return std::unexpected(std::string(kNotEnoughMemoryText));
    }
}

std::expected<ParsedJson, std::string> parse_strict(std::string_view text, std::size_t max_depth,
                                                    RepeatedKeys repeats) {
    // nlohmann skips a leading byte-order mark on its own; here it is content, hence an error.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected("expected value at line 1 column 1");
    }
    return parse_with(text, max_depth, repeats);
}

}  // namespace

std::expected<ParsedJson, std::string> parse_strict_json(std::string_view text,
                                                         std::size_t max_depth) {
    return parse_strict(text, max_depth, RepeatedKeys::KeepEach);
}

std::expected<ParsedJson, std::string> parse_strict_json_last_wins(std::string_view text,
                                                                   std::size_t max_depth) {
    return parse_strict(text, max_depth, RepeatedKeys::LastWins);
}

std::expected<ParsedJson, std::string> parse_call_arguments(std::string_view text,
                                                            std::size_t max_depth) {
    return parse_with(text, max_depth, RepeatedKeys::LastWins);
}

}  // namespace torlu
