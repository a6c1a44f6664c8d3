#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace torlu::testing {

// Runs `scenario` in a child process with a mount namespace of its own, where a tmpfs of
// `size` stands at `folder`: a small disk that fills up for real. Answers the child's exit
// code (0 when the scenario answered true), or nothing when this machine allows no such mount.
// POSIX only.
std::optional<int> on_small_disk(const std::filesystem::path& folder, std::string_view size,
                                 const std::function<bool()>& scenario);

// Fills the file system of `path` to the last page with a file at `path`.
void fill_disk(const std::filesystem::path& path);

}  // namespace torlu::testing
