/*
 * Keeps a probe holding a database's write lock for a given time, optionally exclusive. let_go
 * kills the probe early, and otherwise the destructor waits for it to end on its own.
 */
#include <signal.h>

#include <string>
#include <vector>

#include "support/posix/database_probe.h"
#include "support/write_lock_holding_child.h"

namespace torlu::testing {
namespace {

std::vector<std::string> probe_args(std::chrono::milliseconds hold, DatabaseHold how) {
    // The probe gets the hold time in milliseconds, followed by "exclusive" only for that kind of
    // hold.
    std::vector<std::string> args = {std::to_string(hold.count())};
    if (how == DatabaseHold::exclusive) {
        args.emplace_back("exclusive");
    }
    return args;
}

}  // namespace

WriteLockHoldingChild::WriteLockHoldingChild(const std::filesystem::path& probe,
                                             const std::filesystem::path& database,
                                             std::chrono::milliseconds hold, DatabaseHold how)
    : pid_(start_database_probe(probe, database, probe_args(hold, how), "took the write lock")) {}

WriteLockHoldingChild::~WriteLockHoldingChild() {
    if (pid_ > 0) {
        (void)wait_for_probe(pid_);
    }
}

void WriteLockHoldingChild::let_go() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    (void)wait_for_probe(pid_);
    // Clearing the pid keeps a second let_go and the destructor from signalling or reaping again.
    pid_ = -1;
}

}  // namespace torlu::testing
