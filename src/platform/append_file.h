#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace torlu::platform {

// Adds `bytes` at the end of a file with a single write on a descriptor opened for appending, so
// what several threads or processes append at once never interleaves within one call. The file
// is created owner-only when missing; a symbolic link in its place is refused. A write the
// system cuts short is an error (the part written stays).
std::expected<void, std::string> append_to_file(const std::filesystem::path& path,
                                                std::string_view bytes);

}  // namespace torlu::platform
