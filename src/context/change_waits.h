#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

namespace torlu {

// The answer of a change that gave up waiting because the application quits.
inline constexpr std::string_view kNotMadeAtQuit =
    "the change was not made: TORLU is shutting down";

// What the application's changes, made one at a time, spent waiting for another process: for the
// lock of the policy file and for the database. A change's wait for each is bounded from when it
// was asked: the bound less what the changes before it waited for the same hold since then. Time
// spent on the application's own earlier changes does not count, so no change is refused for
// having waited behind them, and changes queued behind one that waits for another process share
// that wait instead of each adding its own.
class ChangeWaits {
  public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;
    enum class Hold { policy_file, database };

    // How much each kind of wait has taken so far, a wait under way included.
    struct Tally {
        Duration policy_file{0};
        Duration database{0};
    };

    explicit ChangeWaits(const std::atomic<bool>& shutting_down) : shutting_down_(shutting_down) {}
    ChangeWaits(const ChangeWaits&) = delete;
    ChangeWaits& operator=(const ChangeWaits&) = delete;

    Tally waited() const {
        Tally tally{.policy_file = Duration(policy_file_.load()),
                    .database = Duration(database_.load())};
        const auto since = policy_wait_since_.load();
        if (since != Clock::time_point{}) {
            tally.policy_file += std::max(Duration(0), Clock::now() - since);
        }
        return tally;
    }

    // The calling thread now makes the change asked for when `at_asking` was the tally.
    void begin_turn(Tally at_asking) {
        at_asking_policy_file_ = at_asking.policy_file.count();
        at_asking_database_ = at_asking.database.count();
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
        const Tally now = waited();
        const Duration spent = hold == Hold::policy_file
                                   ? now.policy_file - Duration(at_asking_policy_file_.load())
                                   : now.database - Duration(at_asking_database_.load());
        return std::max(Duration(0), bound - spent);
    }

    // Counts `spent` waiting for the database, when the calling thread makes the change in its
    // turn.
    void note_database_wait(Duration spent) {
        if (in_turn_here()) {
            database_ += spent.count();
        }
    }

    // Counts the wait for the policy file's lock as it goes, from construction to destruction,
    // when the calling thread makes the change in its turn.
    class PolicyFileWait {
      public:
        explicit PolicyFileWait(ChangeWaits& waits)
            : waits_(waits.in_turn_here() ? &waits : nullptr), since_(Clock::now()) {
            if (waits_ != nullptr) {
                waits_->policy_wait_since_ = since_;
            }
        }
        PolicyFileWait(const PolicyFileWait&) = delete;
        PolicyFileWait& operator=(const PolicyFileWait&) = delete;
        ~PolicyFileWait() {
            if (waits_ != nullptr) {
                waits_->policy_file_ += (Clock::now() - since_).count();
                waits_->policy_wait_since_ = Clock::time_point{};
            }
        }

      private:
        ChangeWaits* waits_;
        Clock::time_point since_;
    };

    // Set once the application quits: every wait for another process gives up at once.
    bool quitting() const { return shutting_down_.load(); }

  private:
    const std::atomic<bool>& shutting_down_;
    std::atomic<Duration::rep> policy_file_{0};
    std::atomic<Duration::rep> database_{0};
    std::atomic<Clock::time_point> policy_wait_since_{};
    std::atomic<Duration::rep> at_asking_policy_file_{0};
    std::atomic<Duration::rep> at_asking_database_{0};
    std::atomic<std::thread::id> turn_thread_{};
};

}  // namespace torlu
