#include "frame/startup/deep_link_log.h"

#include <algorithm>
#include <filesystem>

#include "platform/append_file.h"
#include "platform/data_dir.h"
#include "platform/private_folder.h"

namespace torlu {

void append_deep_link_log(const Context& context, std::string_view message) {
    const auto folder = platform::app_data_dir(context.env);
    (void)platform::create_private_folders(folder);
    std::string line = "[" + std::to_string(std::max<std::int64_t>(context.clock.now_unix(), 0)) +
                       "] " + std::string(message) + "\n";
    // An error text with a line break of its own must not start a line of its own.
    std::replace_if(
        line.begin(), line.end() - 1, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    (void)platform::append_to_file(folder / "deep-link.log", line);
}

}  // namespace torlu
