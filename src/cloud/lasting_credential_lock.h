#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <string>

#include "cloud/protected_files.h"
#include "context/context.h"

namespace torlu::cloud {

// Counts, while it lives, a holder of this process that keeps the credential lock for a while,
// yet for a bounded time (`AppState::credentials_held_here`). Made before the lock is asked for
// and dropped after it is released, so a logout never sees the lock held and the count at zero
// while such a holder has it.
class HeldHere {
  public:
    explicit HeldHere(AppState& state) : count_(state.credentials_held_here) { ++count_; }
    HeldHere(const HeldHere&) = delete;
    HeldHere& operator=(const HeldHere&) = delete;
    ~HeldHere() { --count_; }

  private:
    std::atomic<int>& count_;
};

// The credential lock of a logout: counted as held here until released (members go in reverse
// order, the lock first).
struct LastingCredentialLock {
    std::unique_ptr<HeldHere> counted;
    CredentialLock lock;
};

// For a logout: `lock_cloud_credentials`, waiting on, though, for as long as another holder of
// this process keeps the lock (a sign-in's exchange, an earlier logout), each bounded by its own
// network request or turn among the changes, so a logout asked during a sign-in goes through once
// the sign-in is done. Another process's hold is waited for as long as by every other taker.
// Quitting ends the wait.
std::expected<LastingCredentialLock, std::string> lock_credentials_after_this_process(
    Context& context);

}  // namespace torlu::cloud
