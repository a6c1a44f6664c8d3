#include "store/json_list_column.h"

#include "platform/memory_reserve.h"
#include "records/json.h"
#include "records/json_decode.h"
#include "records/strict_json.h"

namespace torlu::store {

std::vector<std::string> parse_json_string_list(std::string_view text) {
    auto parsed = parse_strict_json(text);
    // A list read as empty for want of memory would be shown, and saved back, as the user's.
    if (!parsed && parsed.error() == kNotEnoughMemoryText) {
        platform::fail_for_want_of_memory();
    }
    if (!parsed) {
        return {};
    }
    auto list = json_decode::read_string_list(parsed->json());
    return list ? std::move(*list) : std::vector<std::string>{};
}

}  // namespace torlu::store
