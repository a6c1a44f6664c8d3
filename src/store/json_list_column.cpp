#include "store/json_list_column.h"

#include "records/json.h"
#include "records/json_decode.h"
#include "records/strict_json.h"

namespace torlu::store {

std::vector<std::string> parse_json_string_list(std::string_view text) {
    auto parsed = parse_strict_json(text);
    if (!parsed) {
        return {};
    }
    auto list = json_decode::read_string_list(parsed->json());
    return list ? std::move(*list) : std::vector<std::string>{};
}

}  // namespace torlu::store
