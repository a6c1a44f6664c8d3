// The decoding of a command's arguments: the text a page or the runner sends, read by every kind
// of argument reader under the keys the commands use.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/commands/arguments.h"
#include "records/strict_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto args = torlu::parse_call_arguments(text);
    if (!args) {
        return 0;
    }
    const torlu::commands::Arguments reader("fuzz", args->json());
    for (const std::string_view key :
         {"threadId", "snapshotId", "minutes", "hours", "minPriority", "enabled", "uri", "uris",
          "settings", "policies", "patch", "query", "state", "x"}) {
        (void)reader.text(key);
        (void)reader.optional_text(key);
        (void)reader.number(key);
        (void)reader.integer(key);
        (void)reader.flag(key);
        (void)reader.text_list(key);
        (void)reader.user_settings(key);
        (void)reader.gate_policy(key);
        (void)reader.json_value(key);
    }
    return 0;
}
