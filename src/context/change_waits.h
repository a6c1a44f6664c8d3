#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "context/wait_spells.h"

namespace torlu {

// The answer of a change that gave up waiting because the application quits.
inline constexpr std::string_view kNotMadeAtQuit =
    "the change was not made: TORLU is shutting down";

// What the application's changes, made one at a time, spent waiting for another process: for the
// lock of the policy file and for the database. A change's wait for each is bounded from when it
// was asked: the bound less what the changes before it waited for the same hold since then. Time
// spent on the application's own earlier changes does not count, so no change is refused for
// having waited behind them, and changes queued behind one that waits for another process share
// that wait instead of each adding its own. A change may have been asked before it reached the
// application (a page that sends a record's changes one after another): its bound counts from
// that asking all the same.
//
// The waits are noted, and read, only by the thread of the change in its turn; the turns follow
// one another through the lane's queue.
class ChangeWaits {
  public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;
    enum class Hold { policy_file, database };

    explicit ChangeWaits(const std::atomic<bool>& shutting_down) : shutting_down_(shutting_down) {}
    ChangeWaits(const ChangeWaits&) = delete;
    ChangeWaits& operator=(const ChangeWaits&) = delete;

    // The calling thread now makes the change asked for at `asked_at`.
    void begin_turn(Clock::time_point asked_at) {
        asked_at_ = asked_at;
        turn_thread_ = std::this_thread::get_id();
    }
    void end_turn() { turn_thread_ = std::thread::id{}; }

    // Whether the calling thread makes the change in its turn.
    bool in_turn_here() const { return turn_thread_.load() == std::this_thread::get_id(); }

    // How long the change in its turn may still wait for `hold`: `bound` less what was waited for
    // it since the change was asked, never below zero (a single attempt). Outside a turn, `bound`.
    Duration left_of(Hold hold, Duration bound) const {
        if (!in_turn_here()) {
            return bound;
        }
        const Duration spent = spells(hold).since(asked_at_);
        return std::max(Duration(0), bound - spent);
    }

    // Counts `spent`, just ended, waiting for the database, when the calling thread makes the
    // change in its turn.
    void note_database_wait(Duration spent) {
        if (in_turn_here()) {
            const auto now = Clock::now();
            database_.note(now - spent, now);
        }
    }

    // Counts the wait for the policy file's lock, from construction to destruction, when the
    // calling thread makes the change in its turn.
    class PolicyFileWait {
      public:
        explicit PolicyFileWait(ChangeWaits& waits)
            : waits_(waits.in_turn_here() ? &waits : nullptr), since_(Clock::now()) {}
        PolicyFileWait(const PolicyFileWait&) = delete;
        PolicyFileWait& operator=(const PolicyFileWait&) = delete;
        ~PolicyFileWait() {
            if (waits_ != nullptr) {
                waits_->policy_file_.note(since_, Clock::now());
            }
        }

      private:
        ChangeWaits* waits_;
        Clock::time_point since_;
    };

    // Set once the application quits: every wait for another process gives up at once.
    bool quitting() const { return shutting_down_.load(); }

  private:
    const WaitSpells& spells(Hold hold) const {
        return hold == Hold::policy_file ? policy_file_ : database_;
    }

    const std::atomic<bool>& shutting_down_;
    WaitSpells policy_file_;
    WaitSpells database_;
    Clock::time_point asked_at_{};
    std::atomic<std::thread::id> turn_thread_{};
};

}  // namespace torlu
