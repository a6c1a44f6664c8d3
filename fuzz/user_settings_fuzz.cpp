// The settings decoder, fed as the pages feed it: argument text first, then the decoder. Settings
// it accepts are written and decoded back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/json_form.h"
#include "records/record_json.h"
#include "records/strict_json.h"
#include "records/user_settings.h"

namespace {

void check(const torlu::OrderedJson& value) {
    auto settings = torlu::decode_user_settings(value);
    if (!settings) {
        return;
    }
    auto again =
        torlu::parse_call_arguments(torlu::to_compact_text(torlu::to_ordered_json(*settings)));
    if (!again) {
        std::abort();
    }
    auto decoded = torlu::decode_user_settings(again->json());
    if (!decoded || *decoded != *settings) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = torlu::parse_call_arguments(text);
    if (!value) {
        return 0;
    }
    check(value->json());
    if (value->json().is_object()) {
        for (const auto& [key, member] : value->json().items()) {
            check(member);
        }
    }
    return 0;
}
