#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torlu::testing {

// Runs `argv` (the program's path first) as a separate process with exactly the environment
// entries given ("NAME=value"; on Windows the system's SystemRoot and TEMP are added, without
// which its libraries do not start), its standard output and error written to the two files, and
// waits for it. The exit code, or -1 when it could not start or did not exit by itself.
int run_child_process(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment,
                      const std::filesystem::path& stdout_file,
                      const std::filesystem::path& stderr_file);

}  // namespace torlu::testing
