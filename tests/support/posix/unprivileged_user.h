#pragma once

#include <filesystem>
#include <functional>

namespace torlu::testing {

// Runs `check` in a child process as the unprivileged user `nobody` (when this runs as root,
// which reads and writes whatever the permissions say; `tree` is then given to `nobody`); the
// child's report comes as text on the standard error. Answers the child's exit code: 0 when
// `check` answered true. POSIX only.
int as_unprivileged_user(const std::filesystem::path& tree, const std::function<bool()>& check);

}  // namespace torlu::testing
