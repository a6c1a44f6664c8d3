#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "seeder.h"

namespace torlu::seeder {

struct CommandLine {
    std::filesystem::path db = "torlu.db";
    SeedOptions options;
    bool help = false;
};

// Reads the arguments after the program name; `now` is used when --now is not given. Flags take
// their value as the next argument or after "=".
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args,
                                                           std::int64_t now);

std::string usage_text();

}  // namespace torlu::seeder
