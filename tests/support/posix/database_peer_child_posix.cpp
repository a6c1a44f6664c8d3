/*
 * Runs a database probe in a process of its own, started in `mode` with the time in milliseconds,
 * and keeps whether it exited with 0.
 */
#include "support/database_peer_child.h"
#include "support/posix/database_probe.h"

namespace torlu::testing {

DatabasePeerChild::DatabasePeerChild(const std::filesystem::path& probe,
                                     const std::filesystem::path& database, const std::string& mode,
                                     std::chrono::milliseconds time)
    : pid_(start_database_probe(probe, database, {mode, std::to_string(time.count())},
                                "began to " + mode)) {}

bool DatabasePeerChild::wait() {
    if (pid_ > 0) {
        worked_ = wait_for_probe(pid_);
        // Clearing the pid makes a second wait, such as the destructor's, return the kept result
        // instead of reaping again.
        pid_ = -1;
    }
    return worked_;
}

DatabasePeerChild::~DatabasePeerChild() {
    (void)wait();
}

}  // namespace torlu::testing
