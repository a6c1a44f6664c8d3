// The strict reader and the call-argument reader: any bytes give a value or an error, a text they
// take holds no NUL (JSON has no place for one, and a reader that stops at it drops what
// follows), and a value written out reads back as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/json.h"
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
    const std::string written = torlu::to_compact_text(*parsed);
    auto again = parse(written, 128);
    if (!again || torlu::to_compact_text(*again) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text, &torlu::parse_strict_json);
    check_round_trip(text, &torlu::parse_call_arguments);
    return 0;
}
