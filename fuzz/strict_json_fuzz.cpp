// The strict reader and the call-argument reader: any bytes give a value or an error, a text they
// take holds no NUL (JSON has no place for one, and a reader that stops at it drops what
// follows), and a value written out reads back as the same text. The strict reader's first pass
// sizes every object of a text it takes exactly as the reading fills it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "records/json.h"
#include "records/json_text_outline.h"
#include "records/strict_json.h"

namespace {

template <typename Parse>
void check_round_trip(std::string_view text, Parse parse) {
    auto parsed = parse(text, 128);
    if (!parsed) {
        return;
    }
    if (text.find('\0') != std::string_view::npos) {
        std::abort();
    }
    const std::string written = torlu::to_compact_text(parsed->json());
    auto again = parse(written, 128);
    if (!again || torlu::to_compact_text(again->json()) != written) {
        std::abort();
    }
}

// The member counts of the objects of `value`, in the order they open in its text.
void collect_object_sizes(const torlu::OrderedJson& value, std::vector<std::size_t>& sizes) {
    if (value.is_object()) {
        sizes.push_back(torlu::object_entries(value).size());
        for (const auto& [key, member] : torlu::object_entries(value)) {
            collect_object_sizes(member, sizes);
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            collect_object_sizes(element, sizes);
        }
    }
}

void check_outline(std::string_view text) {
    auto parsed = torlu::parse_strict_json(text, 128);
    if (!parsed) {
        return;
    }
    std::vector<std::size_t> sizes;
    collect_object_sizes(parsed->json(), sizes);
    if (torlu::outline_json_text(text, 128).object_sizes != sizes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text, &torlu::parse_strict_json);
    check_round_trip(text, &torlu::parse_call_arguments);
    check_outline(text);
    return 0;
}
