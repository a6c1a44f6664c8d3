#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace torlu::testing {

// Starts `probe DATABASE FD ARGS...` (one of the probes that use a database from a process of its
// own) and returns once the probe has written a byte to FD: it is then at work as asked. A probe
// that never writes it fails the test, naming `work`. The child's process id.
pid_t start_database_probe(const std::filesystem::path& probe,
                           const std::filesystem::path& database,
                           const std::vector<std::string>& args, const std::string& work);

// Waits until the probe has ended; whether it exited with 0.
bool wait_for_probe(pid_t probe);

}  // namespace torlu::testing
