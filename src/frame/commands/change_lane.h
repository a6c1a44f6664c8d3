#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <thread>

#include "context/app_state.h"
#include "context/change_turns.h"
#include "frame/commands/worker_pool.h"

namespace torlu::commands {

// The one thread that makes the application's changes, one at a time, first asked, first done:
// a save never overtakes the one asked before it, and the reads, on threads of their own, never
// queue behind a change that waits. While a change runs, `AppState::change_waits` knows it and
// when it was asked, so that it waits for each of other processes' holds only what is left of one
// bound from its asking.
class ChangeLane final : public ChangeTurns {
  public:
    explicit ChangeLane(AppState& state, ThreadStarter start_thread = start_system_thread);
    // Lets the running change finish and abandons those not yet started.
    ~ChangeLane() override;
    ChangeLane(const ChangeLane&) = delete;
    ChangeLane& operator=(const ChangeLane&) = delete;

    // Queues `task` behind every change asked for before it; refused, unrun, when its thread
    // cannot start. `asked_ago`: how long before now the change was asked for, where its asker
    // held it back (a page's queue of changes to one record).
    [[nodiscard]] std::expected<void, std::string> submit(
        WorkerPool::Task task, std::chrono::milliseconds asked_ago = std::chrono::milliseconds(0));

    // From now on no change starts: those queued and those asked for later are abandoned at once
    // (their askers hear so), and the running one goes on. A change that finds
    // `AppState::shutting_down` set when its turn comes is abandoned the same way.
    void close();

    std::expected<void, std::string> run_in_turn(const std::function<void()>& change) override;
    void queue_in_turn(std::function<void()> change,
                       std::function<void(std::string reason)> not_made) override;

  private:
    AppState& state_;
    std::atomic<std::thread::id> lane_thread_{};
    WorkerPool pool_;  // last: its thread stops before the rest goes
};

}  // namespace torlu::commands
